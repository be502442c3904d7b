#pragma once

#include "views/CClientInfosModel.h"
#include "views/CReportView.h"

#include <QTimer>

#include <ctime>
#include <functional>

// The user details of the "Client's" tab: one read-only row with the picked user's address,
// port, message count and a session time that counts up every second. Its one-line summary
// heads the saved and printed message history.
class CClientInfosView : public CReportView
{
    Q_OBJECT
public:
    static constexpr int kBuiltInWidths[CClientInfosModel::ColumnCount] = {110, 60, 110, 130};
    static constexpr int kTickMilliseconds = 1000;

    explicit CClientInfosView(const IconProvider& fnIcons = {}, QWidget* pParent = nullptr);
    ~CClientInfosView() override;

    // Replaces the row; the session time is measured from the connect time to now, then
    // advances by one second per tick.
    void ShowUserDetails(const QString& strAddress, const QString& strPort, const QString& strCount,
                         std::time_t tConnect);
    // Empties the view; ticks show nothing until the next ShowUserDetails.
    void DeleteAllItems();
    // "<title>:<cell>" for the four columns, joined by ", ".
    QString GetUserDetailsText() const;

    // One tick of the session clock.
    void OnTimer();
    bool IsTimerRunning() const { return m_timerSession.isActive(); }
    qint64 SessionSeconds() const { return m_nSessionTime; }

    // A count of seconds in a session-time pattern: %D whole days, %H hours within the day,
    // %M minutes within the hour, %S seconds within the minute (the last three at least two
    // digits, zero padded). Divisions truncate toward zero, so negative spans give negative
    // parts; "%" followed by any other character gives that character.
    static QString FormatSessionTime(const QString& strPattern, qint64 nSeconds);

    CClientInfosModel& Model() { return *m_pModel; }
    const CClientInfosModel& Model() const { return *m_pModel; }

    // The current time in whole seconds; tests replace it.
    std::function<std::time_t()> m_fnNow;

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    QString ColumnSample(int nColumn) const override;

private:
    QString SessionText() const;

    CClientInfosModel* m_pModel; // owned as a child
    qint64 m_nSessionTime = 0;
    QTimer m_timerSession;
};
