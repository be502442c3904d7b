// The English resource files: each parses and holds the ids, order and texts the window needs.

#include "platform/CResourceModule.h"
#include "platform/gui/CAcceleratorTable.h"
#include "platform/gui/CDialogTemplate.h"
#include "platform/gui/CMenuResource.h"
#include "platform/gui/CToolbarResource.h"
#include "tests/support/GoldenMenus.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Loads menus, toolbars, accelerators, dialog templates and strings from the default module and
// compares them with expected tables written in code. ExpectMenu and ExpectDialog do the comparing
// for their kinds; the tests supply ids and expected rows. Lists are matched by position after
// their lengths are checked, so a reordered entry fails just as a missing one does. The tests
// share no state beyond the default module and can run in any order.
void ExpectMenu(int nMenuId, const GoldenMenu& expected)
{
    SCOPED_TRACE(nMenuId);
    const std::optional<QList<SMenuItem>> popups =
        CMenuResource::Load(CResourceModule::Default(), nMenuId);
    // Guards the dereferences below. A failed ASSERT leaves only this helper, so the Menus test
    // still goes on to its next menu.
    ASSERT_TRUE(popups.has_value());
    ASSERT_EQ(popups->size(), qsizetype(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const SMenuItem& popup = popups->at(qsizetype(i));
        SCOPED_TRACE(expected[i].m_pszCaption);
        EXPECT_TRUE(popup.m_bPopup);
        EXPECT_EQ(popup.m_strCaption, QString::fromUtf8(expected[i].m_pszCaption));
        // The lengths must agree before the inner loop indexes both lists with the same j.
        ASSERT_EQ(popup.m_lstItems.size(), qsizetype(expected[i].m_vecItems.size()));
        for (std::size_t j = 0; j < expected[i].m_vecItems.size(); ++j) {
            const SMenuItem& item = popup.m_lstItems[qsizetype(j)];
            const SGoldenItem& row = expected[i].m_vecItems[j];
            SCOPED_TRACE(j);
            EXPECT_FALSE(item.m_bPopup);
            // A golden row marks a separator by command 0. The loaded item must agree in both
            // directions: a separator has command 0, and an ordinary item does not.
            EXPECT_EQ(item.m_bSeparator, row.m_nCommand == 0);
            EXPECT_EQ(item.m_nCommand, row.m_nCommand);
            EXPECT_EQ(item.m_strCaption, QString::fromUtf8(row.m_pszCaption));
        }
    }
}

TEST(EnglishResources, Menus)
{
    ExpectMenu(128, EnglishMainMenu());
    ExpectMenu(135, EnglishUsersMenu());
    ExpectMenu(144, EnglishTrayMenu());
}

TEST(EnglishResources, Toolbars)
{
    struct SRow
    {
        int m_nId;
        QList<int> m_lstCommands;
    };
    // The zeros are entries of the command list like the others, so their number and places are
    // compared too. Dropping the 0 after 57604 in toolbar 128 would fail the test.
    const SRow rows[] = {
        {128, {57604, 0, 57607, 0, 32773, 32774, 0, 32921}},
        {139, {32778, 32779}},
        {142,
         {57604, 57607, 57606, 0, 57665, 0, 32773, 32774, 0, 32917, 0, 32771, 32772, 0, 32777, 0,
          57664, 0, 32919}},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.m_nId);
        const std::optional<SToolbarResource> toolbar =
            CToolbarResource::Load(CResourceModule::Default(), row.m_nId);
        ASSERT_TRUE(toolbar.has_value());
        EXPECT_EQ(toolbar->m_nImageSize, 16);
        EXPECT_EQ(toolbar->m_lstCommands, row.m_lstCommands);
    }
}

TEST(EnglishResources, Accelerators)
{
    const std::optional<CAcceleratorTable::Entries> entries =
        CAcceleratorTable::Load(CResourceModule::Default(), 128);
    ASSERT_TRUE(entries.has_value());
    // A list of pairs, because one command may have two shortcuts: 57643 is reached by Ctrl+Z and
    // by Alt+Backspace. A map keyed by command would lose one of them. The order is checked as
    // well.
    const std::vector<std::pair<QKeySequence, int>> expected = {
        {QKeySequence(Qt::CTRL | Qt::Key_N), 57600},
        {QKeySequence(Qt::CTRL | Qt::Key_O), 57601},
        {QKeySequence(Qt::CTRL | Qt::Key_S), 57603},
        {QKeySequence(Qt::CTRL | Qt::Key_P), 57607},
        {QKeySequence(Qt::CTRL | Qt::Key_Z), 57643},
        {QKeySequence(Qt::ALT | Qt::Key_Backspace), 57643},
        {QKeySequence(Qt::CTRL | Qt::Key_X), 57635},
        {QKeySequence(Qt::SHIFT | Qt::Key_Delete), 57635},
        {QKeySequence(Qt::CTRL | Qt::Key_C), 57634},
        {QKeySequence(Qt::CTRL | Qt::Key_Insert), 57634},
        {QKeySequence(Qt::CTRL | Qt::Key_V), 57637},
        {QKeySequence(Qt::SHIFT | Qt::Key_Insert), 57637},
        {QKeySequence(Qt::Key_F6), 57680},
        {QKeySequence(Qt::SHIFT | Qt::Key_F6), 57681},
    };
    // Checked first so that at() below stays within the loaded list; it also catches shortcuts
    // that have no row here.
    ASSERT_EQ(entries->size(), qsizetype(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].second);
        EXPECT_EQ(entries->at(qsizetype(i)).m_key, expected[i].first);
        EXPECT_EQ(entries->at(qsizetype(i)).m_nCommand, expected[i].second);
    }
}

// One expected control of a dialog. Rows are paired with loaded controls by position and not by
// id, because -1 is used by several controls of the same dialog.
struct SControlRow
{
    int m_nId;
    EControlKind m_eKind;
    const char* m_pszText;
    QRect m_rc;
    ControlFlags m_flags;
};

// Compares the dialog's own properties first, then its controls one by one. The font name and
// point size are fixed here and not passed in, so a template with another font needs a new
// parameter.
void ExpectDialog(int nId, const char* pszCaption, DialogStyles styles, QSize size,
                  const std::vector<SControlRow>& expected)
{
    SCOPED_TRACE(nId);
    const std::optional<SDialogTemplate> dialog =
        CDialogTemplate::Load(CResourceModule::Default(), nId);
    ASSERT_TRUE(dialog.has_value());
    EXPECT_EQ(dialog->m_strCaption, QString::fromUtf8(pszCaption));
    EXPECT_EQ(dialog->m_styles, styles);
    EXPECT_EQ(dialog->m_strFontName, QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(dialog->m_nPointSize, 8);
    EXPECT_EQ(dialog->m_sizeUnits, size);
    // A different number of controls ends the check here, before the loop could index past the
    // shorter list.
    ASSERT_EQ(dialog->m_lstControls.size(), qsizetype(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const SDialogControl& control = dialog->m_lstControls[qsizetype(i)];
        // The position is traced, not the id, since an id of -1 would not tell which control
        // failed.
        SCOPED_TRACE(i);
        EXPECT_EQ(control.m_nId, expected[i].m_nId);
        EXPECT_EQ(control.m_eKind, expected[i].m_eKind);
        EXPECT_EQ(control.m_strText, QString::fromUtf8(expected[i].m_pszText));
        EXPECT_EQ(control.m_rcUnits, expected[i].m_rc);
        EXPECT_EQ(control.m_flags, expected[i].m_flags);
    }
}

// Wrapping the first value in ControlFlags makes each | add a flag to a set instead of joining two
// bare enumerators. Both spin controls of the parameters bar share this value.
constexpr ControlFlags kSpinFlags = ControlFlags(EControlFlag::Wrap) | EControlFlag::ArrowKeys |
                                    EControlFlag::NoThousands | EControlFlag::AlignRight |
                                    EControlFlag::SetBuddyInt;

TEST(EnglishResources, ParametersBarTemplate)
{
    using K = EControlKind;
    // Each UpDown lies over the right end of the Edit listed before it. The first Edit spans 26 to
    // 65 and its UpDown 58 to 64; the second pair both end at 169. Moving an Edit therefore means
    // moving its UpDown too.
    ExpectDialog(103, "", EDialogStyle::Child, QSize(175, 16),
                 {
                     {-1, K::Static, "Port :", QRect(7, 4, 18, 8), {}},
                     {1000, K::Edit, "", QRect(26, 2, 39, 12), EControlFlag::AutoHScroll},
                     {1001, K::UpDown, "", QRect(58, 2, 6, 12), kSpinFlags},
                     {-1, K::EtchedLine, "", QRect(70, 3, 1, 11), EControlFlag::Vertical},
                     {1004, K::CheckBox, "Max clients :", QRect(76, 3, 52, 11), {}},
                     {1002, K::Edit, "", QRect(130, 2, 39, 12), EControlFlag::AutoHScroll},
                     {1003, K::UpDown, "", QRect(158, 2, 11, 12), kSpinFlags},
                 });
}

// Shared by the two captioned dialogs below. The parameters bar does not use it, being a plain
// child without a caption.
constexpr DialogStyles kDialogStyles = DialogStyles(EDialogStyle::ModalFrame) |
                                       EDialogStyle::Caption | EDialogStyle::SysMenu |
                                       EDialogStyle::ToolWindow;

TEST(EnglishResources, SendMessageTemplate)
{
    using K = EControlKind;
    // The Edit lies inside the group box: 9 to 219 within 3 to 224 across, and 15 to 27 within 2
    // to 35 down. The box is nevertheless a separate entry before it, with no nesting in the list.
    ExpectDialog(136, "Send message", kDialogStyles, QSize(227, 56),
                 {
                     {1, K::DefPushButton, "&Send", QRect(146, 39, 36, 14), {}},
                     {2, K::PushButton, "&Close", QRect(188, 39, 36, 14), {}},
                     {-1, K::GroupBox, "Message to send", QRect(3, 2, 221, 33), {}},
                     {1005, K::Edit, "", QRect(9, 15, 210, 12), EControlFlag::AutoHScroll},
                 });
}

TEST(EnglishResources, OptionsTemplate)
{
    using K = EControlKind;
    // The rows follow the template's order, not the order on screen: 1014 sits at height 14, above
    // 1013 at 24 and 1008 at 41, yet comes after both. Texts are compared character for character,
    // including the ampersands, so a change of wording has to be made in the resource and here
    // together.
    ExpectDialog(
        140, "Options", kDialogStyles, QSize(244, 86),
        {
            {2, K::PushButton, "&Close", QRect(190, 69, 50, 14), {}},
            {-1, K::GroupBox, "General", QRect(4, 3, 236, 62), {}},
            {1008, K::CheckBox, "&Create shortcut on program menu.", QRect(10, 41, 224, 8), {}},
            {1009, K::CheckBox, "&Create shortcut on desktop.", QRect(10, 51, 224, 8), {}},
            {1013,
             K::CheckBox,
             "&Minimize Velinto (Client) to syteme tray.",
             QRect(10, 24, 224, 8),
             {}},
            {-1, K::EtchedLine, "", QRect(9, 36, 224, 1), EControlFlag::Horizontal},
            {1014, K::CheckBox, "&Don't show splash screen.", QRect(10, 14, 224, 8), {}},
            {-1, K::Static, "Velinto", QRect(4, 70, 48, 8), EControlFlag::Disabled},
            {-1, K::EtchedLine, "", QRect(4, 80, 173, 1), EControlFlag::Horizontal},
        });
}

TEST(EnglishResources, WindowMenuPrompts)
{
    // The ids are listed one by one because they are not a single run: 61191 to 61201 are left
    // out.
    for (int nId : {61184, 61185, 61186, 61187, 61188, 61189, 61190, 61202, 61203}) {
        SCOPED_TRACE(nId);
        const QString strPrompt = CResourceModule::Default().String(nId);
        // An id without a string yields an empty text, so this catches a missing entry as well as
        // a blank one.
        EXPECT_FALSE(strPrompt.isEmpty());
        // The string table parser turns an escaped \n into a real line break, so the check is for
        // the character and not for the backslash sequence.
        EXPECT_FALSE(strPrompt.contains(u'\n'));
    }
}

} // namespace
