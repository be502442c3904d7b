#pragma once

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>

#include <memory>

// Reads standard input line by line on the event loop (UTF-8, "\n" or "\r\n" line ends).
class CInputReader : public QObject
{
    Q_OBJECT

public:
    explicit CInputReader(QObject* pParent = nullptr);
    // Starts watching standard input; EndOfInput follows at once when there is none.
    void Start();

signals:
    void lineRead(const QString& strLine);
    void endOfInput();

private:
    void OnReadable();
    void EmitLines();
    void End();

    std::unique_ptr<QSocketNotifier> m_pNotifier;
    QByteArray m_buffer;
    bool m_bEnded = false;
};
