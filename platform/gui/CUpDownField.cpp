#include "platform/gui/CUpDownField.h"

#include <QLineEdit>

CUpDownField::CUpDownField(QWidget* pParent) : QSpinBox(pParent)
{
    setRange(0, kTypedMaximum);
    // An emptied field stays empty until the operator types again.
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
}

void CUpDownField::SetStepRange(int nMinimum, int nMaximum)
{
    m_nStepMin = nMinimum;
    m_nStepMax = qMax(nMinimum, nMaximum);
}

bool CUpDownField::HasValueInRange() const
{
    bool bOk = false;
    const int nValue = lineEdit()->text().trimmed().toInt(&bOk);
    return bOk && nValue >= m_nStepMin && nValue <= m_nStepMax;
}

void CUpDownField::stepBy(int nSteps)
{
    // A value outside the step range (typed, or stored by an older run) steps to the near end.
    qint64 nNext = qint64(value()) + nSteps;
    if (value() < m_nStepMin)
        nNext = m_nStepMin;
    else if (value() > m_nStepMax)
        nNext = m_nStepMax;
    else if (nNext > m_nStepMax)
        nNext = wrapping() ? m_nStepMin : m_nStepMax;
    else if (nNext < m_nStepMin)
        nNext = wrapping() ? m_nStepMax : m_nStepMin;
    setValue(static_cast<int>(nNext));
    selectAll();
}

QAbstractSpinBox::StepEnabled CUpDownField::stepEnabled() const
{
    if (isReadOnly())
        return StepNone;
    if (wrapping())
        return StepUpEnabled | StepDownEnabled;
    StepEnabled enabled = StepNone;
    if (value() < m_nStepMax)
        enabled |= StepUpEnabled;
    if (value() > m_nStepMin)
        enabled |= StepDownEnabled;
    return enabled;
}
