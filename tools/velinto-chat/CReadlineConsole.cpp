/*
 * Keeps an editable input line on the terminal while chat output appears above it. Start gives
 * readline its settings and callbacks, OnReadable feeds it from the notifier, and a finished line
 * arrives in OnLine, which records and emits it. Print takes the input line off the screen,
 * writes, and draws it again; m_bLineHidden says when there is none to take off. The callbacks get
 * no object pointer and find the console through g_pConsole, set by Start and cleared by Stop, so
 * one console can be active at a time.
 */
#include "tools/velinto-chat/CReadlineConsole.h"

#include "tools/velinto-chat/ChatInput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <unistd.h>
#include <utility>

#include <readline/history.h>
#include <readline/readline.h>

namespace {

CReadlineConsole* g_pConsole = nullptr;

// Readline releases completion matches with free(), so they must come from malloc, as strdup's
// result does.
char* Duplicate(const QString& str)
{
    return ::strdup(str.toUtf8().constData());
}

} // namespace

CReadlineConsole::CReadlineConsole(const QString& strPrompt, const QString& strHistoryFile,
                                   QObject* pParent)
    : CConsole(pParent), m_strPrompt(strPrompt.toUtf8()), m_strHistoryFile(strHistoryFile)
{
}

CReadlineConsole::~CReadlineConsole()
{
    Stop();
}

QString CReadlineConsole::DefaultHistoryFile()
{
    QString strState = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative path counts as unset. With HOME=/home/u the result is
    // "/home/u/.local/state/velinto-chat/history"; without HOME it is empty, which turns the
    // history file off.
    if (strState.isEmpty() || !QDir::isAbsolutePath(strState)) {
        const QString strHome = qEnvironmentVariable("HOME");
        if (strHome.isEmpty())
            return {};
        strState = strHome + QStringLiteral("/.local/state");
    }
    return strState + QStringLiteral("/velinto-chat/history");
}

void CReadlineConsole::Start()
{
    g_pConsole = this;
    // The program reads and writes UTF-8 whatever the locale says; readline moves over
    // characters, not bytes, only in a UTF-8 locale, and it takes its locale from the
    // environment when it starts.
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) {
        // LC_ALL overrides LC_CTYPE, so where it is set it is the one that has to change.
        qputenv(qEnvironmentVariableIsEmpty("LC_ALL") ? "LC_CTYPE" : "LC_ALL", "C.UTF-8");
        std::setlocale(LC_CTYPE, "C.UTF-8");
    }
    // Signals stay with the program (it signs out on Ctrl-C and redraws on SIGWINCH itself).
    rl_catch_signals = 0;
    rl_catch_sigwinch = 0;
    rl_change_environment = 0;
    rl_readline_name = "velinto-chat";
    rl_instream = stdin;
    rl_outstream = stdout;
    rl_attempted_completion_function = OnComplete;
    // Only blanks part words, so a name with a dash or a dot is completed as a whole.
    rl_basic_word_break_characters = " ";
    rl_completer_word_break_characters = const_cast<char*>(" ");
    rl_completer_quote_characters = "\"";

    using_history();
    stifle_history(kMaxHistory);
    if (!m_strHistoryFile.isEmpty())
        read_history(QFile::encodeName(m_strHistoryFile).constData());

    rl_callback_handler_install(m_strPrompt.constData(), OnLine);
    // Comes after the install, which initialises readline and reads the user's inputrc; set
    // earlier, it could be overridden there.
    rl_variable_bind("completion-ignore-case", "on");
    // Home, End and Delete as tmux, screen and rxvt send them, where no inputrc binds them.
    const std::pair<const char*, rl_command_func_t*> keys[] = {{"\x1b[1~", rl_beg_of_line},
                                                               {"\x1b[4~", rl_end_of_line},
                                                               {"\x1b[7~", rl_beg_of_line},
                                                               {"\x1b[8~", rl_end_of_line},
                                                               {"\x1b[3~", rl_delete}};
    for (const auto& [pszKeys, pFunction] : keys)
        rl_bind_keyseq_if_unbound(pszKeys, pFunction);
    // Enter sends the line and takes it off the screen: what was sent is shown back instead.
    for (Keymap keymap : {emacs_standard_keymap, vi_insertion_keymap, vi_movement_keymap}) {
        // Bound in three keymaps, so Enter acts the same in emacs mode and in both vi modes.
        rl_bind_key_in_map('\r', OnSendKey, keymap);
        rl_bind_key_in_map('\n', OnSendKey, keymap);
    }
    m_bActive = true;
    m_pNotifier = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
    connect(m_pNotifier.get(), &QSocketNotifier::activated, this, &CReadlineConsole::OnReadable);
}

void CReadlineConsole::Stop()
{
    // Stop may be called more than once: the destructor calls it again after an explicit one.
    if (!m_bActive)
        return;
    m_bActive = false;
    m_pNotifier.reset();
    if (!m_bLineHidden) {
        rl_clear_visible_line();
        std::fflush(rl_outstream);
    }
    // Gives the terminal its normal settings back; the input line is cleared before, while
    // readline still knows where it stands.
    rl_callback_handler_remove();
    g_pConsole = nullptr;
}

void CReadlineConsole::OnReadable()
{
    // One byte per call; the notifier comes back while more is waiting.
    rl_callback_read_char();
    // OnLine may have run inside that call. Readline has since put up the prompt for the next
    // line, so Print must clear and redraw again.
    m_bLineHidden = false;
}

void CReadlineConsole::OnLine(char* pszLine)
{
    CReadlineConsole* pThis = g_pConsole;
    if (!pThis)
        return;
    // No prompt is on the screen while the receivers run, so what they print is written without
    // clearing or redrawing.
    pThis->m_bLineHidden = true;
    // A null line is readline's sign for the end of input, such as Ctrl-D on an empty line.
    if (!pszLine) {
        pThis->m_pNotifier->setEnabled(false);
        emit pThis->endOfInput();
        return;
    }
    const QString strText = QString::fromUtf8(pszLine);
    // The line belongs to this handler; it has been copied, so it is freed before any receiver
    // runs.
    std::free(pszLine);
    // A paste can bring several lines at once: each is a line of its own.
    const QStringList lstLines = strText.split(QLatin1Char('\n'));
    for (const QString& strLine : lstLines) {
        pThis->AddHistory(strLine);
        emit pThis->lineRead(strLine);
    }
}

// Stands in for readline's own Enter command, which would leave the typed line on the screen and
// move to the next row.
int CReadlineConsole::OnSendKey(int, int)
{
    rl_clear_visible_line();
    std::fflush(rl_outstream);
    if (g_pConsole)
        g_pConsole->m_bLineHidden = true;
    // Tells readline that the line is complete; it then hands the line to OnLine.
    rl_done = 1;
    return 0;
}

void CReadlineConsole::AddHistory(const QString& strLine)
{
    if (strLine.trimmed().isEmpty())
        return;
    const QByteArray utf8 = strLine.toUtf8();
    // history_get counts from history_base, which moves up as old entries drop out: with base 1
    // and 3 entries the newest is number 3.
    const HIST_ENTRY* pLast =
        history_length > 0 ? history_get(history_base + history_length - 1) : nullptr;
    // Only direct repeats are left out: "a", "a", "b", "a" is kept as "a", "b", "a".
    if (pLast && std::strcmp(pLast->line, utf8.constData()) == 0)
        return;
    add_history(utf8.constData());
    if (m_strHistoryFile.isEmpty())
        return;
    const QByteArray strFile = QFile::encodeName(m_strHistoryFile);
    if (!QFileInfo::exists(m_strHistoryFile)) {
        const QString strDir = QFileInfo(m_strHistoryFile).path();
        if (QDir().mkpath(strDir))
            QFile::setPermissions(strDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // append_history needs an existing file, so the first time the whole list is written,
        // which creates it.
        write_history(strFile.constData());
    } else {
        append_history(1, strFile.constData());
        history_truncate_file(strFile.constData(), kMaxHistory);
    }
}

void CReadlineConsole::Print(std::FILE* pStream, const QString& strText)
{
    if (!m_bActive || m_bLineHidden) {
        WriteUtf8(pStream, strText);
        return;
    }
    rl_clear_visible_line();
    std::fflush(rl_outstream);
    WriteUtf8(pStream, strText);
    // Readline must be told that the cursor is at the start of a fresh row, or it would redraw
    // from the old position. This relies on strText ending in a line feed.
    rl_on_new_line();
    rl_redisplay();
}

void CReadlineConsole::PrintLine(const QString& strLine)
{
    Print(stdout, strLine + u'\n');
}

void CReadlineConsole::PrintError(const QString& strLine)
{
    Print(stderr, QStringLiteral("velinto-chat: %1\n").arg(strLine));
}

void CReadlineConsole::SetNames(const QStringList& lstNames)
{
    m_lstNames = lstNames;
}

// Readline's own SIGWINCH handling is off, so it learns of a new size only through this call.
void CReadlineConsole::Resize()
{
    if (m_bActive)
        rl_resize_terminal();
}

void CReadlineConsole::Suspend()
{
    if (!m_bActive)
        return;
    rl_clear_visible_line();
    std::fflush(rl_outstream);
    // Puts the terminal back into its normal mode for whatever runs while the process is stopped;
    // Resume undoes this.
    rl_deprep_terminal();
}

void CReadlineConsole::Resume()
{
    if (!m_bActive)
        return;
    // The 1 asks for eight-bit input, which the bytes of UTF-8 characters beyond ASCII need.
    rl_prep_terminal(1);
    rl_on_new_line();
    rl_redisplay();
}

QStringList CReadlineConsole::Matches(const QString& strText, int nStart) const
{
    // nStart counts bytes in readline's UTF-8 buffer, so the cut is made before the conversion.
    const QString strBefore = QString::fromUtf8(rl_line_buffer, nStart);
    const bool bQuoted = rl_completion_quote_character == '"';
    QStringList lstMatches;
    // Commands are offered only for a "/" in the first column; elsewhere the word is matched
    // against names.
    if (nStart == 0 && strText.startsWith(u'/')) {
        for (const QString& strCommand : ChatCommands()) {
            if (strCommand.startsWith(strText))
                lstMatches.append(strCommand);
        }
        return lstMatches;
    }
    // True while the recipient is being typed: in "/msg Bo" nothing follows the command before the
    // word, and in '/msg "Bo' only the opening quote, which is removed.
    const bool bAfterMsg = strBefore.startsWith(QStringLiteral("/msg ")) &&
                           strBefore.mid(5).trimmed().remove(u'"').isEmpty();
    for (const QString& strName : m_lstNames) {
        if (!strName.startsWith(strText, Qt::CaseInsensitive))
            continue;
        // The user has already opened a quote, so quoting the name again would double it.
        if (bQuoted)
            lstMatches.append(strName);
        else if (bAfterMsg)
            lstMatches.append(QuoteChatName(strName));
        else if (nStart == 0)
            lstMatches.append(strName + u':'); // addressing someone at the start of a line
        else
            lstMatches.append(strName);
    }
    return lstMatches;
}

char** CReadlineConsole::OnComplete(const char* pszText, int nStart, int)
{
    rl_attempted_completion_over = 1; // never file names
    if (!g_pConsole)
        return nullptr;
    // The whole list is worked out once here; NextMatch then only hands it out.
    g_pConsole->m_lstMatches = g_pConsole->Matches(QString::fromUtf8(pszText), nStart);
    return rl_completion_matches(pszText, NextMatch);
}

char* CReadlineConsole::NextMatch(const char*, int nState)
{
    // Readline calls this with nState 0, 1, 2 and so on until it gets null, so nState serves as
    // the index.
    if (!g_pConsole || nState >= g_pConsole->m_lstMatches.size())
        return nullptr;
    return Duplicate(g_pConsole->m_lstMatches[nState]);
}
