// Dialog templates placed as widgets, dialog-unit conversion and the dialog font.

#include "TestModule.h"

#include "platform/CResourceModule.h"
#include "platform/gui/CDialogBuilder.h"
#include "platform/gui/CUpDownField.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// QRect(7, 4, 18, 8) in base units {7, 15} shows that the edges are what gets rounded. The left
// edge 7 * 7 / 4 = 12.25 gives 12 and the right edge 25 * 7 / 4 = 43.75 gives 44, so the width is
// 44 - 12 = 32. A changed rounding rule shifts controls by a pixel and fails here first.
TEST(DialogUnits, ConvertWithTheBaseUnits)
{
    struct SRow
    {
        SDialogUnits m_units;
        QRect m_rcUnits;
        QRect m_rcPixels;
    };
    const SRow rows[] = {
        // x * 6 / 4 and y * 13 / 8, rounded: 146 -> 219, 39 -> 63.4 -> 63, 182 -> 273,
        // 53 -> 86.1 -> 86.
        {{6, 13}, QRect(146, 39, 36, 14), QRect(219, 63, 54, 23)},
        // Halves round up: 4 * 15 / 8 = 7.5 -> 8, 12 * 15 / 8 = 22.5 -> 23.
        {{7, 15}, QRect(7, 4, 18, 8), QRect(12, 8, 32, 15)},
        {{7, 15}, QRect(0, 0, 0, 0), QRect(0, 0, 0, 0)},
        // The base units that make one unit a quarter and an eighth of a pixel step.
        {{4, 8}, QRect(10, 20, 30, 40), QRect(10, 20, 30, 40)},
        {{8, 16}, QRect(175, 16, 1, 1), QRect(350, 32, 2, 2)},
    };
    // The trace carries only the x of the unit rectangle, which is enough to tell the rows apart
    // because no two share it.
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.m_rcUnits.x());
        EXPECT_EQ(row.m_units.ToPixels(row.m_rcUnits), row.m_rcPixels);
    }
    // Rectangles that touch in units touch in pixels, whatever the rounding does.
    const SDialogUnits units{7, 15};
    // In these base units x = 3 becomes 5 and x = 10 becomes 18, so the left rectangle must be 13
    // pixels wide. Scaling its width of 7 alone would give 12.25, rounded to 12, and leave a gap
    // of one pixel before the neighbour at 18.
    const QRect rcLeft = units.ToPixels(QRect(3, 5, 7, 9));
    const QRect rcRight = units.ToPixels(QRect(10, 14, 5, 3));
    // QRect::right() is left + width - 1 for historical reasons in Qt, so the far edge is added up
    // by hand.
    EXPECT_EQ(rcLeft.left() + rcLeft.width(), rcRight.left());
    EXPECT_EQ(rcLeft.top() + rcLeft.height(), rcRight.top());
    // A size has no position, so it converts like a rectangle at the origin: 227 * 7 / 4 = 397.25
    // gives 397 and 56 * 15 / 8 gives 105.
    EXPECT_EQ(units.ToPixels(QSize(227, 56)), QSize(units.X(227), units.Y(56)));
}

TEST(DialogUnits, FollowTheFontMetrics)
{
    // Both fonts start from the application font and differ in point size alone, so the
    // comparisons at the end see the effect of the size and not of the family.
    QFont small = QApplication::font();
    small.setPointSize(8);
    QFont large = small;
    large.setPointSize(16);
    const SDialogUnits smallUnits = SDialogUnits::FromFont(small);
    const SDialogUnits largeUnits = SDialogUnits::FromFont(large);
    const QFontMetrics metrics(small);
    EXPECT_EQ(smallUnits.m_nBaseY, metrics.height());
    // The 52 letters are measured as one string. Dividing by 26 gives twice the average letter
    // width, and adding 1 before halving rounds it to the nearest pixel. An advance of 345 gives
    // 345 / 26 = 13 and (13 + 1) / 2 = 7, where the true average is about 6.6.
    const int nAlphabet = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    EXPECT_EQ(smallUnits.m_nBaseX, (nAlphabet / 26 + 1) / 2);
    // These two comparisons keep the base units tied to the font passed in. A result computed from
    // a fixed font would be equal for both sizes.
    EXPECT_GT(largeUnits.m_nBaseX, smallUnits.m_nBaseX);
    EXPECT_GT(largeUnits.m_nBaseY, smallUnits.m_nBaseY);
}

// The lookup ignores case, as the lower-case row shows, and replaces the family only; the point
// size passes through. A name outside the list is kept as given.
TEST(DialogBuilder, WindowsDialogFontsBecomeTheDefaultFamily)
{
    for (const char* pszName :
         {"MS Sans Serif", "ms sans serif", "MS Shell Dlg", "MS Shell Dlg 2"}) {
        SCOPED_TRACE(pszName);
        const QFont font = CDialogBuilder::DialogFont(QString::fromUtf8(pszName), 8);
        EXPECT_EQ(font.family(), QApplication::font().family());
        EXPECT_EQ(font.pointSize(), 8);
    }
    const QFont named = CDialogBuilder::DialogFont(QStringLiteral("Courier"), 10);
    // QFont::family() returns the family that was asked for, not the one the system matched, so
    // this holds on a machine without that font.
    EXPECT_EQ(named.family(), QStringLiteral("Courier"));
    EXPECT_EQ(named.pointSize(), 10);
}

// The pixel rectangle of a template rectangle in the dialog's own font.
QRect Pixels(const QWidget& dialog, const QRect& rcUnits)
{
    // The units come from the widget's font at the time of the call. Build sets that font from the
    // template, so call this only after a successful Build, or the rectangles are scaled by the
    // wrong base units.
    return SDialogUnits::FromFont(dialog.font()).ToPixels(rcUnits);
}

// The expected positions are the template's numbers converted by Pixels with the font that Build
// left on the dialog, so the test holds whichever font the system supplies.
TEST(DialogBuilder, SendMessageDialog)
{
    QDialog dialog;
    const std::optional<CDialogBuilder::ControlMap> controls =
        CDialogBuilder::Build(&dialog, 136, CResourceModule::Default());
    ASSERT_TRUE(controls.has_value());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Send message"));
    EXPECT_EQ(dialog.font().pointSize(), 8);
    const QSize size = SDialogUnits::FromFont(dialog.font()).ToPixels(QSize(227, 56));
    // Equal minimum and maximum sizes are what makes the dialog impossible to resize, and the
    // absent maximize button agrees with that.
    EXPECT_EQ(dialog.minimumSize(), size);
    EXPECT_EQ(dialog.maximumSize(), size);
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));

    // qobject_cast gives null for a widget of another class, so the assertion below checks
    // presence and class together and has to come before the pointers are used.
    auto* pSend = qobject_cast<QPushButton*>(controls->value(1));
    auto* pClose = qobject_cast<QPushButton*>(controls->value(2));
    auto* pEdit = qobject_cast<QLineEdit*>(controls->value(1005));
    ASSERT_TRUE(pSend && pClose && pEdit);
    EXPECT_EQ(pSend->text(), QStringLiteral("&Send"));
    EXPECT_TRUE(pSend->isDefault());
    EXPECT_EQ(pClose->text(), QStringLiteral("&Close"));
    EXPECT_FALSE(pClose->isDefault());
    EXPECT_TRUE(pEdit->hasFrame());
    // The map holds controls under their ids, and -1 must not appear as a key. The group box
    // therefore has to be found by its class further down.
    EXPECT_FALSE(controls->contains(-1));
    EXPECT_EQ(pSend->geometry(), Pixels(dialog, QRect(146, 39, 36, 14)));
    EXPECT_EQ(pEdit->geometry(), Pixels(dialog, QRect(9, 15, 210, 12)));

    const QList<QGroupBox*> lstGroups = dialog.findChildren<QGroupBox*>();
    ASSERT_EQ(lstGroups.size(), 1);
    EXPECT_EQ(lstGroups[0]->title(), QStringLiteral("Message to send"));
    EXPECT_EQ(lstGroups[0]->geometry(), Pixels(dialog, QRect(3, 2, 221, 33)));
    // The frame lies behind the edit box it surrounds.
    EXPECT_EQ(dialog.childAt(pEdit->geometry().center()), pEdit);
}

TEST(DialogBuilder, OptionsDialogInTabOrder)
{
    QDialog dialog;
    const std::optional<CDialogBuilder::ControlMap> controls =
        CDialogBuilder::Build(&dialog, 140, CResourceModule::Default());
    ASSERT_TRUE(controls.has_value());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Options"));
    struct SRow
    {
        int m_nId;
        const char* m_pszText;
        QRect m_rcUnits;
    };
    const SRow rows[] = {
        {1008, "&Create shortcut on program menu.", QRect(10, 41, 224, 8)},
        {1009, "&Create shortcut on desktop.", QRect(10, 51, 224, 8)},
        {1013, "&Minimize Velinto (Client) to syteme tray.", QRect(10, 24, 224, 8)},
        {1014, "&Don't show splash screen.", QRect(10, 14, 224, 8)},
    };
    // The rows follow the template's order and not the layout from top to bottom: the y values run
    // 41, 51, 24, 14. The tab order check below relies on that difference.
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.m_nId);
        auto* pBox = qobject_cast<QCheckBox*>(controls->value(row.m_nId));
        ASSERT_NE(pBox, nullptr);
        EXPECT_EQ(pBox->text(), QString::fromUtf8(row.m_pszText));
        EXPECT_EQ(pBox->geometry(), Pixels(dialog, row.m_rcUnits));
        EXPECT_TRUE(pBox->isEnabled());
    }

    // Template order is tab order.
    QWidget* pWidget = controls->value(2);
    ASSERT_NE(pWidget, nullptr);
    // The walk starts at button 2 and pWidget keeps its place between rounds, so the four boxes
    // must follow in exactly this sequence with no other focusable widget between them. Sorting by
    // position would put 1014 first and fail.
    for (int nNext : {1008, 1009, 1013, 1014}) {
        // The chain also links widgets that never take focus, such as labels and lines, so those
        // are stepped over. The step comes before the test because the current widget takes focus
        // itself and would otherwise end the loop at once.
        do {
            pWidget = pWidget->nextInFocusChain();
        } while (pWidget->focusPolicy() == Qt::NoFocus);
        EXPECT_EQ(pWidget, controls->value(nNext)) << nNext;
    }

    int nLines = 0;
    // QLabel derives from QFrame, so this list contains the label too. Only the frame shape tells
    // the separating lines from the rest.
    for (const QFrame* pFrame : dialog.findChildren<QFrame*>()) {
        if (pFrame->frameShape() == QFrame::HLine) {
            ++nLines;
            EXPECT_EQ(pFrame->frameShadow(), QFrame::Sunken);
        }
        EXPECT_NE(pFrame->frameShape(), QFrame::VLine);
    }
    EXPECT_EQ(nLines, 2);

    const QList<QLabel*> lstLabels = dialog.findChildren<QLabel*>();
    ASSERT_EQ(lstLabels.size(), 1);
    EXPECT_EQ(lstLabels[0]->text(), QStringLiteral("Velinto"));
    // The name is a disabled label, which is how the dialog shows it greyed.
    EXPECT_FALSE(lstLabels[0]->isEnabled());
}

// The target is a plain QWidget this time: Build must size it and place its controls without
// giving it a title.
TEST(DialogBuilder, ParametersBarSpinBoxesWrap)
{
    QWidget bar;
    const std::optional<CDialogBuilder::ControlMap> controls =
        CDialogBuilder::Build(&bar, 103, CResourceModule::Default());
    ASSERT_TRUE(controls.has_value());
    EXPECT_TRUE(bar.windowTitle().isEmpty());
    EXPECT_EQ(bar.size(), SDialogUnits::FromFont(bar.font()).ToPixels(QSize(175, 16)));

    struct SRow
    {
        int m_nEdit;
        int m_nUpDown;
        QRect m_rcUnits; // edit and up-down together
        int m_nMinimum;
        int m_nMaximum;
    };
    const SRow rows[] = {
        {1000, 1001, QRect(26, 2, 39, 12), 1500, 65000},
        {1002, 1003, QRect(130, 2, 39, 12), 1, 100000},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.m_nEdit);
        auto* pSpin = qobject_cast<CUpDownField*>(controls->value(row.m_nEdit));
        ASSERT_NE(pSpin, nullptr);
        // The template has two controls, an edit and an up-down, but the builder makes one field
        // of them and files it under both ids. Code that looks up either id gets the same widget,
        // so its value has one owner.
        EXPECT_EQ(controls->value(row.m_nUpDown), pSpin);
        // The field covers the edit and its up-down as one rectangle, so the expected width of 39
        // units is the sum of both.
        EXPECT_EQ(pSpin->geometry(), Pixels(bar, row.m_rcUnits));
        EXPECT_TRUE(pSpin->wrapping());
        EXPECT_FALSE(pSpin->isGroupSeparatorShown());
        // The range has to be in place before the value, because a spin box clamps a value to its
        // current range. Starting from the maximum, one step up must land on the minimum (65000 to
        // 1500 for the port) and one step down must come back.
        pSpin->SetStepRange(row.m_nMinimum, row.m_nMaximum);
        pSpin->setValue(row.m_nMaximum);
        pSpin->stepUp();
        EXPECT_EQ(pSpin->value(), row.m_nMinimum);
        pSpin->stepDown();
        EXPECT_EQ(pSpin->value(), row.m_nMaximum);
    }
    auto* pCheck = qobject_cast<QCheckBox*>(controls->value(1004));
    ASSERT_NE(pCheck, nullptr);
    EXPECT_EQ(pCheck->text(), QStringLiteral("Max clients :"));
    // No separate line edit may be left beside the combined fields. The search stays at direct
    // children so that an editor inside a field is not counted.
    EXPECT_EQ(bar.findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly).size(), 0);

    const QList<QLabel*> lstLabels = bar.findChildren<QLabel*>();
    ASSERT_EQ(lstLabels.size(), 1);
    EXPECT_EQ(lstLabels[0]->text(), QStringLiteral("Port :"));
    bool bVertical = false;
    for (const QFrame* pFrame : bar.findChildren<QFrame*>(Qt::FindDirectChildrenOnly))
        bVertical = bVertical || pFrame->frameShape() == QFrame::VLine;
    EXPECT_TRUE(bVertical);
}

TEST(DialogBuilder, EachModuleHasItsOwnLayout)
{
    QDialog english;
    QDialog other;
    const auto englishControls = CDialogBuilder::Build(&english, 140, CResourceModule::Default());
    const auto otherControls = CDialogBuilder::Build(&other, 140, TestModule());
    ASSERT_TRUE(englishControls && otherControls);
    EXPECT_EQ(qobject_cast<QPushButton*>(otherControls->value(2))->text(),
              QStringLiteral("&Fermer"));
    // The same control sits at y = 16 in this module and at y = 14 in the English one, which shows
    // that positions are read from the module passed in and not just the texts.
    EXPECT_EQ(otherControls->value(1014)->geometry(), Pixels(other, QRect(10, 16, 224, 8)));
    EXPECT_GT(otherControls->value(1014)->y(), englishControls->value(1014)->y());
    EXPECT_FALSE(otherControls->contains(1008));
}

TEST(DialogBuilder, MissingOrDamagedTemplateBuildsNothing)
{
    struct SRow
    {
        const char* m_pszName;
        int m_nId;
    };
    // One id has no template in the test module and the other has a template with a control kind
    // the parser does not know. Both must fail in the same way.
    for (const SRow& row : {SRow{"missing", 136}, SRow{"unknown control kind", 141}}) {
        SCOPED_TRACE(row.m_pszName);
        QDialog dialog;
        EXPECT_FALSE(CDialogBuilder::Build(&dialog, row.m_nId, TestModule()).has_value());
        // A failed Build leaves the widget as it was. Children or a title set before the failure
        // was noticed would show up here.
        EXPECT_TRUE(dialog.children().isEmpty());
        EXPECT_TRUE(dialog.windowTitle().isEmpty());
    }
}

TEST(DialogTemplate, ParsesAndRejects)
{
    const QByteArray valid =
        R"({"font": {"name": "MS Sans Serif", "size": 8}, "width": 10, "height": 10, )"
        R"("controls": [{"id": 1, "kind": "edit", "x": 1, "y": 1, "w": 5, "h": 5}]})";
    // The text names no id and is still accepted for 9, so the id is optional. Only an id that
    // contradicts the requested one is refused, as the first row below shows with 8.
    ASSERT_TRUE(CDialogTemplate::Parse(valid, 9).has_value());
    struct SRow
    {
        const char* m_pszName;
        const char* m_pszFrom;
        const char* m_pszTo;
    };
    // Each row damages the valid text in one place and leaves it well-formed JSON, so the refusal
    // comes from the template rules and not from the JSON syntax. For "controls not a list" the
    // old array moves under the key "more", which keeps the brackets balanced.
    const SRow rows[] = {
        {"other id", R"({"font")", R"({"id": 8, "font")"},
        {"no font", R"("font": {"name": "MS Sans Serif", "size": 8}, )", ""},
        {"zero font size", R"("size": 8)", R"("size": 0)"},
        {"unknown style", R"({"font")", R"({"styles": ["huge"], "font")"},
        {"unknown kind", R"("edit")", R"("combobox")"},
        {"unknown flag", R"("h": 5})", R"("h": 5, "flags": ["sparkle"]})"},
        {"flags not a list", R"("h": 5})", R"("h": 5, "flags": "wrap"})"},
        {"negative position", R"("x": 1)", R"("x": -1)"},
        {"missing size", R"(, "h": 5)", ""},
        {"text not a string", R"("h": 5})", R"("h": 5, "text": 3})"},
        {"controls not a list", R"("controls": [)", R"("controls": 5, "more": [)"},
        {"no id", R"("id": 1, )", ""},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.m_pszName);
        QByteArray data = valid;
        // If the valid text is ever edited and a search string no longer occurs in it, replace
        // would change nothing and the row would test the valid text. This assertion catches that.
        ASSERT_TRUE(data.contains(row.m_pszFrom));
        data.replace(row.m_pszFrom, row.m_pszTo);
        EXPECT_FALSE(CDialogTemplate::Parse(data, 9).has_value()) << data.constData();
    }
}

} // namespace

// An etched line shows both its halves, the dark one and the light one, even where the
// template makes it one dialog unit thin.
TEST(DialogBuilder, EtchedLinesShowTheirDarkAndLightHalves)
{
    // Desktop fonts of several widths: the line's thickness in pixels follows the font.
    const QFont fontApp = QApplication::font();
    for (const char* pszFamily :
         {"DejaVu Sans", "DejaVu Sans Mono", "Nimbus Sans Narrow", "Nimbus Roman", "URW Bookman"}) {
        // The font must be set before Build, since DialogFont takes the application's family in
        // place of the Windows dialog fonts.
        QApplication::setFont(QFont(QString::fromLatin1(pszFamily)));
        for (const int nDialog : {103, 140}) {
            SCOPED_TRACE(testing::Message() << pszFamily << " " << nDialog);
            QWidget target;
            ASSERT_TRUE(CDialogBuilder::Build(&target, nDialog, CResourceModule::Default()));
            int nLines = 0;
            // Only direct children are template controls; frames inside a compound widget are left
            // out.
            for (QFrame* pFrame : target.findChildren<QFrame*>(Qt::FindDirectChildrenOnly)) {
                if (pFrame->frameShape() != QFrame::VLine && pFrame->frameShape() != QFrame::HLine)
                    continue;
                ++nLines;
                // grab renders the widget into a pixmap without showing it on the screen.
                const QImage image = pFrame->grab().toImage();
                // Each half is a whole line along the frame: one column (or row) of its colour.
                const bool bVertical = pFrame->frameShape() == QFrame::VLine;
                const int nAcross = bVertical ? image.width() : image.height();
                const int nAlong = bVertical ? image.height() : image.width();
                // Each line across the frame is searched for the colour of the given role. Half of
                // the pixels along it are enough: a frame 15 pixels long needs 8 matches, since 2
                // * 7 = 14 is still too few.
                const auto fnHasLine = [&](QPalette::ColorRole role) {
                    const QRgb rgb = pFrame->palette().color(role).rgb();
                    for (int a = 0; a < nAcross; ++a) {
                        int nSame = 0;
                        for (int b = 0; b < nAlong; ++b)
                            nSame += image.pixel(bVertical ? a : b, bVertical ? b : a) == rgb;
                        if (2 * nSame >= nAlong)
                            return true;
                    }
                    return false;
                };
                const bool bDark = fnHasLine(QPalette::Dark);
                const bool bLight = fnHasLine(QPalette::Light);
                EXPECT_TRUE(bDark) << pFrame->width() << "x" << pFrame->height();
                EXPECT_TRUE(bLight) << pFrame->width() << "x" << pFrame->height();
            }
            // Without this the test would pass for a dialog in which no line was built at all.
            EXPECT_GT(nLines, 0);
        }
    }
    QApplication::setFont(fontApp);
}

// The group box's frame line runs through its title, clear of the first control inside.
TEST(DialogBuilder, GroupBoxLineKeepsClearOfTheControlsInside)
{
    {
        QDialog dialog;
        const auto controls = CDialogBuilder::Build(&dialog, 140, CResourceModule::Default());
        ASSERT_TRUE(controls);
        QGroupBox* pGroup = dialog.findChild<QGroupBox*>();
        ASSERT_NE(pGroup, nullptr);
        const QImage image = pGroup->grab().toImage();
        const QRgb dark = pGroup->palette().color(QPalette::Dark).rgb();
        // The frame's top line: the first row that is mostly the dark colour.
        int nLine = -1;
        // The loop ends at the first matching row, so nLine is the upper edge and not the lower
        // one. The title interrupts the line, which is why half of the width is enough: 150 dark
        // pixels in a group box 300 wide.
        for (int y = 0; y < image.height() && nLine < 0; ++y) {
            int nDark = 0;
            for (int x = 0; x < image.width(); ++x)
                nDark += image.pixel(x, y) == dark;
            if (2 * nDark >= image.width())
                nLine = y;
        }
        ASSERT_GE(nLine, 0);
        EXPECT_LT(nLine, pGroup->fontMetrics().height()); // beside the title, not under it
        // The height of the group box is the starting value for the minimum, larger than the
        // offset of any control inside it.
        int nTopControl = pGroup->height();
        // The check boxes are siblings of the group box and not its children, so both geometries
        // are in dialog coordinates. Subtracting the group's y turns a control's position into a
        // row of the grabbed image.
        for (QWidget* pControl : dialog.findChildren<QCheckBox*>())
            if (pGroup->geometry().contains(pControl->geometry()))
                nTopControl = std::min(nTopControl, pControl->y() - pGroup->y());
        // The dark row and the row under it must stay free: with the line at row 6, the first
        // control may start at row 8 at the earliest.
        EXPECT_GE(nTopControl, nLine + 2);
    }
}
