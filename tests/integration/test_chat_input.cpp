// The lines a user types into velinto-chat and what each one asks for.
#include "tools/velinto-chat/ChatInput.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using EKind = SChatInput::EKind;

// Each row pairs a typed line with the kind, recipient and text that ParseChatInput must produce
// for it. The rows listed at the bottom become separate tests, named by CaseName and checked by
// one shared body, so a new input rule needs only a new row. A separate test sends names through
// QuoteChatName and back through the parser.
struct SInputCase
{
    const char* m_pszLine;
    EKind m_eKind;
    // Empty in every row that is not Private, errors included.
    const char* m_pszRecipient;
    const char* m_pszText; // for errors: a part of the message
};

// GoogleTest finds this overload through argument-dependent lookup, so it has to stay in the
// namespace of SInputCase. Without it, a failing row would be printed as raw bytes.
void PrintTo(const SInputCase& c, std::ostream* pOut)
{
    *pOut << '"' << c.m_pszLine << '"';
}

// A test name from the line: its letters and digits, after its position in the table.
std::string CaseName(const ::testing::TestParamInfo<SInputCase>& info)
{
    // The index keeps names unique, which GoogleTest requires: "/msg bob" and "/msg bob   " both
    // reduce to "msgbob" but become Line7_msgbob and Line8_msgbob.
    std::string strName = "Line" + std::to_string(info.index) + "_";
    for (const char* p = info.param.m_pszLine; *p; ++p) {
        // Plain ASCII ranges, so the bytes of "é" and "€" are dropped and "café €" gives
        // Line3_caf.
        if ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9'))
            strName += *p;
    }
    return strName;
}

class ChatInputTest : public ::testing::TestWithParam<SInputCase>
{
};

TEST_P(ChatInputTest, ReadsTheLine)
{
    const SInputCase& c = GetParam();
    const SChatInput input = ParseChatInput(QString::fromUtf8(c.m_pszLine));
    EXPECT_EQ(input.m_eKind, c.m_eKind) << c.m_pszLine;
    // Checked for errors too: "/msg bob" must leave the recipient empty although a name was typed.
    EXPECT_EQ(input.m_strRecipient, QString::fromUtf8(c.m_pszRecipient)) << c.m_pszLine;
    // Error rows hold only a part of the message, so an empty text there would match any message.
    if (c.m_eKind == EKind::Error)
        EXPECT_TRUE(input.m_strText.contains(QString::fromUtf8(c.m_pszText))) << c.m_pszLine;
    else
        EXPECT_EQ(input.m_strText, QString::fromUtf8(c.m_pszText)) << c.m_pszLine;
}

// Order matters only for the names: a row inserted in the middle renumbers the tests after it.
INSTANTIATE_TEST_SUITE_P(
    Lines, ChatInputTest,
    ::testing::Values(
        SInputCase{"", EKind::Nothing, "", ""},
        SInputCase{"hello all", EKind::Chat, "", "hello all"},
        SInputCase{"  spaced  ", EKind::Chat, "", "  spaced  "},
        SInputCase{"café €", EKind::Chat, "", "café €"},
        SInputCase{"//slash first", EKind::Chat, "", "/slash first"},
        SInputCase{"/msg bob hi there", EKind::Private, "bob", "hi there"},
        SInputCase{"/msg  bob   hi", EKind::Private, "bob", "hi"},
        SInputCase{"/msg bob", EKind::Error, "", "usage: /msg NAME text"},
        SInputCase{"/msg bob   ", EKind::Error, "", "usage: /msg NAME text"},
        SInputCase{"/msg", EKind::Error, "", "usage: /msg NAME text"},
        SInputCase{"/quit", EKind::Quit, "", ""}, SInputCase{"/quit ", EKind::Quit, "", ""},
        SInputCase{"/quit now", EKind::Error, "", "unknown command /quit"},
        SInputCase{"/users", EKind::Users, "", ""}, SInputCase{"/help", EKind::Help, "", ""},
        SInputCase{"/nick carol", EKind::Error, "", "unknown command /nick"},
        // Names with blanks, quotes and backslashes, quoted.
        SInputCase{"/msg \"dan smith\" hi", EKind::Private, "dan smith", "hi"},
        SInputCase{"/msg \"dan smith\"", EKind::Error, "", "usage: /msg NAME"},
        SInputCase{"/msg \"say \\\"hi\\\"\" yo", EKind::Private, "say \"hi\"", "yo"},
        SInputCase{"/msg \"a\\\\b\" yo", EKind::Private, "a\\b", "yo"},
        SInputCase{"/msg \" lead\" yo", EKind::Private, " lead", "yo"},
        SInputCase{"/msg \"dan smith hi", EKind::Error, "", "usage: /msg NAME"},
        SInputCase{"/msg \"dan\"smith hi", EKind::Error, "", "usage: /msg NAME"},
        SInputCase{"/msg \"\" hi", EKind::Error, "", "usage: /msg NAME"},
        // Control characters never go out: escape sequences lose their ESC.
        SInputCase{"a\x1b[Db", EKind::Chat, "", "a[Db"},
        SInputCase{"tab\there", EKind::Chat, "", "tab here"},
        SInputCase{"bell\x07\x7f\xc2\x9b end", EKind::Chat, "", "bell end"},
        SInputCase{"\x1b[A", EKind::Chat, "", "[A"}, SInputCase{"\x1b", EKind::Nothing, "", ""},
        SInputCase{"/msg bob a\x1b[1~b", EKind::Private, "bob", "a[1~b"}),
    CaseName);

// Completion writes a name the way /msg reads it back.
TEST(ChatInputQuoting, QuotedNameReadsBackAsTheName)
{
    // The last name ends in a blank, which would merge with the separator if it went unquoted.
    for (const char* pszName : {"bob", "dan smith", "say \"hi\"", "back\\slash", "trailing "}) {
        const QString strName = QString::fromUtf8(pszName);
        const SChatInput input =
            ParseChatInput(QStringLiteral("/msg %1 text").arg(QuoteChatName(strName)));
        EXPECT_EQ(input.m_eKind, EKind::Private) << pszName;
        // Unquoted, "dan smith" would come back as "dan", with "smith text" as the message.
        EXPECT_EQ(input.m_strRecipient, strName) << pszName;
        EXPECT_EQ(input.m_strText, QStringLiteral("text")) << pszName;
    }
}

} // namespace
