// The lines a user types into velinto-chat and what each one asks for.
#include "tools/velinto-chat/ChatInput.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using EKind = SChatInput::EKind;

struct SInputCase
{
    const char* m_pszLine;
    EKind m_eKind;
    const char* m_pszRecipient;
    const char* m_pszText; // for errors: a part of the message
};

void PrintTo(const SInputCase& c, std::ostream* pOut)
{
    *pOut << '"' << c.m_pszLine << '"';
}

// A test name from the line: its letters and digits, after its position in the table.
std::string CaseName(const ::testing::TestParamInfo<SInputCase>& info)
{
    std::string strName = "Line" + std::to_string(info.index) + "_";
    for (const char* p = info.param.m_pszLine; *p; ++p) {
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
    EXPECT_EQ(input.m_strRecipient, QString::fromUtf8(c.m_pszRecipient)) << c.m_pszLine;
    if (c.m_eKind == EKind::Error)
        EXPECT_TRUE(input.m_strText.contains(QString::fromUtf8(c.m_pszText))) << c.m_pszLine;
    else
        EXPECT_EQ(input.m_strText, QString::fromUtf8(c.m_pszText)) << c.m_pszLine;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ChatInputTest,
    ::testing::Values(SInputCase{"", EKind::Nothing, "", ""},
                      SInputCase{"hello all", EKind::Chat, "", "hello all"},
                      SInputCase{"  spaced  ", EKind::Chat, "", "  spaced  "},
                      SInputCase{"café €", EKind::Chat, "", "café €"},
                      SInputCase{"//slash first", EKind::Chat, "", "/slash first"},
                      SInputCase{"/msg bob hi there", EKind::Private, "bob", "hi there"},
                      SInputCase{"/msg  bob   hi", EKind::Private, "bob", "hi"},
                      SInputCase{"/msg bob", EKind::Error, "", "usage: /msg NAME text"},
                      SInputCase{"/msg bob   ", EKind::Error, "", "usage: /msg NAME text"},
                      SInputCase{"/msg", EKind::Error, "", "usage: /msg NAME text"},
                      SInputCase{"/quit", EKind::Quit, "", ""},
                      SInputCase{"/quit ", EKind::Quit, "", ""},
                      SInputCase{"/quit now", EKind::Error, "", "unknown command /quit"},
                      SInputCase{"/users", EKind::Users, "", ""},
                      SInputCase{"/help", EKind::Help, "", ""},
                      SInputCase{"/nick carol", EKind::Error, "", "unknown command /nick"}),
    CaseName);

} // namespace
