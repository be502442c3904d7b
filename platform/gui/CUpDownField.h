#pragma once

#include <QSpinBox>

// A number field with up-down arrows. The arrows and arrow keys step within the step range
// (wrapping at its ends when asked to), but digits the operator types stay as typed whatever
// their value: checking the value is left to whoever uses it, so nothing is replaced unseen.
class CUpDownField : public QSpinBox
{
    Q_OBJECT
public:
    // Typed values may run up to this; a longer number is refused key by key.
    static constexpr int kTypedMaximum = 999999999;

    explicit CUpDownField(QWidget* pParent = nullptr);

    void SetStepRange(int nMinimum, int nMaximum);
    // True when the field holds a whole number within the step range.
    bool HasValueInRange() const;

    void stepBy(int nSteps) override;

protected:
    StepEnabled stepEnabled() const override;

private:
    int m_nStepMin = 0;
    int m_nStepMax = 99;
};
