// The window resources of VelintoFr.rcc: French menus and dialog layouts, the copies of the
// English accelerators, toolbars, icons and images, and no splash.

#include "FrenchModule.h"

#include "platform/CResourceModule.h"
#include "platform/gui/CAcceleratorTable.h"
#include "platform/gui/CCommandSet.h"
#include "platform/gui/CDialogBuilder.h"
#include "platform/gui/CDialogTemplate.h"
#include "platform/gui/CIconLoader.h"
#include "platform/gui/CMenuBuilder.h"
#include "platform/gui/CMenuResource.h"
#include "platform/gui/CToolbarResource.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QDirIterator>
#include <QFile>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include <ostream>

namespace {

// A menu as text: "Caption: 57604 Caption | - | ..." so one comparison shows ids, order,
// separators and captions.
QStringList Describe(const QList<SMenuItem>& lstPopups)
{
    // Makes one string per popup and goes one level deep, so the items of a nested popup would not
    // be shown. A separator becomes "-", and command 57665 with its caption becomes "57665
    // &Quitter".
    QStringList lstOut;
    for (const SMenuItem& popup : lstPopups) {
        QStringList lstItems;
        for (const SMenuItem& item : popup.m_lstItems) {
            if (item.m_bSeparator)
                lstItems << QStringLiteral("-");
            else
                lstItems << QString::number(item.m_nCommand) + u' ' + item.m_strCaption;
        }
        lstOut << popup.m_strCaption + QStringLiteral(": ") + lstItems.join(QStringLiteral(" | "));
    }
    return lstOut;
}

// The shape alone (ids and separators), to compare the two languages.
QStringList Shape(const QList<SMenuItem>& lstPopups)
{
    // Captions are left out, since they differ by language. The first popup of menu 128 becomes
    // "57604 - 57607 57606 - 57665", so a moved, lost or added command or separator changes the
    // string.
    QStringList lstOut;
    for (const SMenuItem& popup : lstPopups) {
        QStringList lstItems;
        for (const SMenuItem& item : popup.m_lstItems)
            lstItems << (item.m_bSeparator ? QStringLiteral("-") : QString::number(item.m_nCommand));
        lstOut << lstItems.join(u' ');
    }
    return lstOut;
}

struct SMenuCase
{
    int m_nId;
    QStringList m_lstExpected;
};

std::ostream& operator<<(std::ostream& os, const SMenuCase& c)
{
    return os << "menu " << c.m_nId;
}

class FrenchMenus : public testing::TestWithParam<SMenuCase>
{
};

TEST_P(FrenchMenus, CaptionsIdsAndSeparators)
{
    ASSERT_NE(FrenchModule(), nullptr);
    const auto french = CMenuResource::Load(*FrenchModule(), GetParam().m_nId);
    ASSERT_TRUE(french.has_value());
    EXPECT_EQ(Describe(*french), GetParam().m_lstExpected);
}

// The command id is what ties a menu item to its action, so the translated menu must offer the
// same ids in the same places as the English one.
TEST_P(FrenchMenus, SameShapeAsEnglish)
{
    ASSERT_NE(FrenchModule(), nullptr);
    const auto french = CMenuResource::Load(*FrenchModule(), GetParam().m_nId);
    const auto english = CMenuResource::Load(CResourceModule::Default(), GetParam().m_nId);
    ASSERT_TRUE(french.has_value());
    ASSERT_TRUE(english.has_value());
    EXPECT_EQ(Shape(*french), Shape(*english));
}

// The part after a tab is the shortcut text and the ampersand marks the mnemonic; both belong to
// the compared caption. Literals split over two lines form one string, and the comma starts the
// next popup.
INSTANTIATE_TEST_SUITE_P(
    Table, FrenchMenus,
    testing::Values(
        SMenuCase{128,
                  {QStringLiteral("&Fichier: 57604 En&registrer sous... | - | "
                                  "57607 &Imprimer...\tCtrl+P | "
                                  "57606 C&onfiguration de l'impression... | - | 57665 &Quitter"),
                   QStringLiteral("&Operations: 32773 &Démarrer le serveur | "
                                  "32774 &Arrêter le serveur"),
                   QStringLiteral("&Options: 32917 &Préferences... | 32921 &Toujours visible"),
                   QStringLiteral("&Langage: 32771 &Anglais | 32772 &Français"),
                   QStringLiteral("&Informations: 32777 &Voir les IP local..."),
                   QStringLiteral("&Affichage: 59392 &Barre d'outils | 32918 &Barre paramètres | "
                                  "- | 59393 Barre d'é&tat | - | 57653 &Fractionner"),
                   QStringLiteral("&Aide: 57664 &A propos de Velinto Serveur...")}},
        SMenuCase{135,
                  {QStringLiteral("&POPUP: 32778 &Envoyer un message priver | "
                                  "32779 &Déconnecter ce client")}},
        SMenuCase{144,
                  {QStringLiteral("TRAY_MENU: 32919 &Voir Velinto (Serveur) | 57665 &Quitter")}}));

// The tray menu as the window builds it: French captions, images from toolbar 142.
TEST(FrenchMenuBuilder, TrayMenuWithImages)
{
    ASSERT_NE(FrenchModule(), nullptr);
    // Declared before the menu and so destroyed after it, which keeps the command set alive for as
    // long as the menu can refer to its actions.
    CCommandSet commands;
    QMenu menu;
    // The popup is built from menu 144, with 142 naming the toolbar whose images go on the items.
    // The result is asserted, since an empty menu would have no icon to fail on below.
    ASSERT_TRUE(CMenuBuilder(commands, *FrenchModule()).BuildPopup(&menu, 144, 142));
    QStringList lstItems;
    for (const QAction* pAction : menu.actions()) {
        lstItems << QString::number(CCommandSet::CommandId(pAction)) + u' ' + pAction->text();
        EXPECT_FALSE(pAction->icon().isNull()) << pAction->text().toStdString();
    }
    // The preprocessor does not group by braces, so without the extra parentheses the comma in the
    // list would split it into two macro arguments.
    EXPECT_EQ(lstItems, (QStringList{QStringLiteral("32919 &Voir Velinto (Serveur)"),
                                     QStringLiteral("57665 &Quitter")}));
}

TEST(FrenchMenuBuilder, MainMenuBarTitles)
{
    ASSERT_NE(FrenchModule(), nullptr);
    CCommandSet commands;
    QMenuBar bar;
    ASSERT_TRUE(CMenuBuilder(commands, *FrenchModule()).BuildMenuBar(&bar, 128, 142));
    QStringList lstTitles;
    for (const QAction* pAction : bar.actions())
        lstTitles << pAction->text();
    EXPECT_EQ(lstTitles, (QStringList{QStringLiteral("&Fichier"), QStringLiteral("&Operations"),
                                      QStringLiteral("&Options"), QStringLiteral("&Langage"),
                                      QStringLiteral("&Informations"), QStringLiteral("&Affichage"),
                                      QStringLiteral("&Aide")}));
    // Looks up an item inside a popup by its id: once the bar is built, the command set's action
    // carries the French caption.
    ASSERT_NE(commands.Find(57665), nullptr);
    EXPECT_EQ(commands.Find(57665)->text(), QStringLiteral("&Quitter"));
}

// Dialog layouts: control by control, in tab order.
struct SControlCase
{
    // -1 is shared by the group boxes, the lines and the static text, so an id cannot identify a
    // control and the cases are matched by position.
    int m_nId;
    EControlKind m_eKind;
    const char16_t* m_pszText;
    QRect m_rcUnits;
};

struct SDialogCase
{
    int m_nId;
    const char16_t* m_pszCaption;
    QSize m_sizeUnits;
    QList<SControlCase> m_lstControls;
};

std::ostream& operator<<(std::ostream& os, const SDialogCase& c)
{
    return os << "dialog " << c.m_nId;
}

class FrenchDialogs : public testing::TestWithParam<SDialogCase>
{
};

TEST_P(FrenchDialogs, Layout)
{
    ASSERT_NE(FrenchModule(), nullptr);
    const SDialogCase& expected = GetParam();
    const auto dialog = CDialogTemplate::Load(*FrenchModule(), expected.m_nId);
    ASSERT_TRUE(dialog.has_value());
    EXPECT_EQ(dialog->m_strCaption, QString::fromUtf16(expected.m_pszCaption));
    EXPECT_EQ(dialog->m_strFontName, QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(dialog->m_nPointSize, 8);
    EXPECT_EQ(dialog->m_sizeUnits, expected.m_sizeUnits);
    // Fatal, because the loop indexes both lists by the same i. The checks inside it are not
    // fatal, so one run shows each control that differs.
    ASSERT_EQ(dialog->m_lstControls.size(), expected.m_lstControls.size());
    for (qsizetype i = 0; i < expected.m_lstControls.size(); ++i) {
        const SControlCase& want = expected.m_lstControls[i];
        const SDialogControl& got = dialog->m_lstControls[i];
        EXPECT_EQ(got.m_nId, want.m_nId) << "control " << i;
        EXPECT_EQ(got.m_eKind, want.m_eKind) << "control " << i;
        EXPECT_EQ(got.m_strText, QString::fromUtf16(want.m_pszText)) << "control " << i;
        EXPECT_EQ(got.m_rcUnits, want.m_rcUnits) << "control " << i;
    }
}

// The order is the tab order and not the place on the dialog: in 140, check box 1008 at y 43 comes
// before 1014 at y 14. QRect takes left, top, width and height, so edit 1005 spans x 9 to 219,
// inside the group box from 3 to 224.
INSTANTIATE_TEST_SUITE_P(
    Table, FrenchDialogs,
    testing::Values(
        SDialogCase{136, u"Envoyer un message privé", QSize(227, 56),
                    {{1, EControlKind::DefPushButton, u"&Envoyer", QRect(146, 39, 36, 14)},
                     {2, EControlKind::PushButton, u"&Fermer", QRect(188, 39, 36, 14)},
                     {-1, EControlKind::GroupBox, u"Message à envoyer", QRect(3, 2, 221, 33)},
                     {1005, EControlKind::Edit, u"", QRect(9, 15, 210, 12)}}},
        SDialogCase{
            140, u"Options", QSize(244, 86),
            {{2, EControlKind::PushButton, u"&Close", QRect(190, 70, 50, 14)},
             {-1, EControlKind::GroupBox, u"General", QRect(4, 3, 236, 64)},
             {1008, EControlKind::CheckBox, u"&Créer un raccourci dans le menu des programmes.",
              QRect(10, 43, 224, 8)},
             {1009, EControlKind::CheckBox, u"&Créer un raccourci sur le bureau.",
              QRect(10, 53, 224, 8)},
             {1013, EControlKind::CheckBox, u"&Réduire Velinto (Serveur) sur la bar système.",
              QRect(10, 26, 224, 8)},
             {-1, EControlKind::EtchedLine, u"", QRect(9, 38, 224, 1)},
             {1014, EControlKind::CheckBox, u"&Ne pas afficher le logo au démarrage.",
              QRect(10, 14, 224, 8)},
             {-1, EControlKind::Static, u"Velinto", QRect(4, 71, 48, 8)},
             {-1, EControlKind::EtchedLine, u"", QRect(4, 81, 173, 1)}}}));

// The flags that the layout tables imply: the brand line is disabled, the rules horizontal.
TEST(FrenchDialogs, OptionsFlags)
{
    ASSERT_NE(FrenchModule(), nullptr);
    const auto dialog = CDialogTemplate::Load(*FrenchModule(), 140);
    ASSERT_TRUE(dialog.has_value());
    // The indexes below follow the Options table above: 5 and 8 are the etched lines and 7 is the
    // static text "Velinto". With another count they could point past the end or at another
    // control.
    ASSERT_EQ(dialog->m_lstControls.size(), 9);
    EXPECT_TRUE(dialog->m_lstControls[5].m_flags.testFlag(EControlFlag::Horizontal));
    EXPECT_TRUE(dialog->m_lstControls[7].m_flags.testFlag(EControlFlag::Disabled));
    EXPECT_TRUE(dialog->m_lstControls[8].m_flags.testFlag(EControlFlag::Horizontal));
    for (int i : {0, 1, 2, 3, 4, 6})
        EXPECT_FALSE(dialog->m_lstControls[i].m_flags.testFlag(EControlFlag::Disabled)) << i;
}

// The Options dialog built from the French template: French check boxes under the English
// group title.
TEST(FrenchDialogs, OptionsBuildsWithFrenchCheckBoxes)
{
    ASSERT_NE(FrenchModule(), nullptr);
    // The Qt parent of what is built, so it has to stay alive while the controls are read, and it
    // deletes them at the end of the test.
    QWidget target;
    const auto controls = CDialogBuilder::Build(&target, 140, *FrenchModule());
    ASSERT_TRUE(controls.has_value());
    struct SCase
    {
        int m_nId;
        const char16_t* m_pszText;
    };
    for (const SCase& c : {SCase{1008, u"&Créer un raccourci dans le menu des programmes."},
                           SCase{1009, u"&Créer un raccourci sur le bureau."},
                           SCase{1013, u"&Réduire Velinto (Serveur) sur la bar système."},
                           SCase{1014, u"&Ne pas afficher le logo au démarrage."},
                           SCase{2, u"&Close"}}) {
        // qobject_cast gives null for a widget of another class, so the assertion also covers the
        // control's kind. QAbstractButton is the common base of the check boxes and of push button
        // 2.
        const auto* pButton = qobject_cast<QAbstractButton*>(controls->value(c.m_nId));
        ASSERT_NE(pButton, nullptr) << "control " << c.m_nId;
        EXPECT_EQ(pButton->text(), QString::fromUtf16(c.m_pszText)) << "control " << c.m_nId;
    }
    // The group box has the id -1, which is not unique, so it is looked up in the widget tree by
    // type instead.
    QStringList lstGroupTitles;
    for (const QGroupBox* pGroup : target.findChildren<QGroupBox*>())
        lstGroupTitles << pGroup->title();
    EXPECT_EQ(lstGroupTitles, QStringList{QStringLiteral("General")});
}

// Resources that are the same in both languages: byte-identical copies.
class SameAsEnglish : public testing::TestWithParam<const char*>
{
};

TEST_P(SameAsEnglish, ByteIdentical)
{
    ASSERT_NE(FrenchModule(), nullptr);
    const QString strPath = QString::fromLatin1(GetParam());
    const QByteArray english = CResourceModule::Default().Data(strPath);
    // Without this check a misspelt path would compare two empty arrays and pass.
    ASSERT_FALSE(english.isEmpty()) << GetParam();
    EXPECT_EQ(FrenchModule()->Data(strPath), english) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Table, SameAsEnglish,
                         testing::Values("dialogs/103.json", "accelerators/128.json",
                                         "toolbars/128.json", "toolbars/139.json",
                                         "toolbars/142.json"));

// Equal bytes prove nothing about reading them, so the copies are also run through the parsers,
// with the French module as the source.
TEST(FrenchParsedCopies, ParametersBarAcceleratorsAndToolbarsParse)
{
    ASSERT_NE(FrenchModule(), nullptr);
    const auto bar = CDialogTemplate::Load(*FrenchModule(), 103);
    ASSERT_TRUE(bar.has_value());
    ASSERT_GE(bar->m_lstControls.size(), 5);
    EXPECT_EQ(bar->m_lstControls[0].m_strText, QStringLiteral("Port :"));
    EXPECT_EQ(bar->m_lstControls[4].m_strText, QStringLiteral("Max clients :"));

    const auto keys = CAcceleratorTable::Load(*FrenchModule(), 128);
    ASSERT_TRUE(keys.has_value());
    // Turns true at the first entry that has both command 57607 and Ctrl+P and stays true; either
    // half alone is not enough. The print item of menu 128 shows that shortcut in its caption, so
    // menu and table have to agree.
    bool bPrint = false;
    for (const CAcceleratorTable::SEntry& entry : *keys)
        bPrint = bPrint || (entry.m_nCommand == 57607 && entry.m_key == QKeySequence(QStringLiteral("Ctrl+P")));
    EXPECT_TRUE(bPrint);

    for (int nId : {128, 139, 142})
        EXPECT_TRUE(CToolbarResource::Load(*FrenchModule(), nId).has_value()) << nId;
}

// Icons and command images: every one the English module has, rendered from the same art.
class FrenchArt : public testing::TestWithParam<const char*>
{
};

TEST_P(FrenchArt, EveryEnglishFileIsPresentAndIdentical)
{
    ASSERT_NE(FrenchModule(), nullptr);
    const QString strFolder = QString::fromLatin1(GetParam());
    // The list comes from the English folder, so a file that the French module lacks is noticed,
    // while an extra one there is not.
    QDirIterator it(QStringLiteral(":/module/en/") + strFolder, QDir::Files);
    QStringList lstFiles;
    while (it.hasNext()) {
        it.next();
        lstFiles << it.fileName();
    }
    // An empty list would make the loop below pass without a comparison; a mistyped or unmounted
    // folder shows up here.
    ASSERT_FALSE(lstFiles.isEmpty());
    for (const QString& strName : lstFiles) {
        const QString strPath = strFolder + u'/' + strName;
        EXPECT_EQ(FrenchModule()->Data(strPath), CResourceModule::Default().Data(strPath))
            << strPath.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Table, FrenchArt, testing::Values("icons", "images"));

class FrenchIcons : public testing::TestWithParam<int>
{
};

// FrenchArt compares bytes; this goes through the icon loader, so it also fails for a file that is
// present but yields no image.
TEST_P(FrenchIcons, Renders)
{
    ASSERT_NE(FrenchModule(), nullptr);
    EXPECT_FALSE(CIconLoader::Load(*FrenchModule(), GetParam()).isNull());
}

INSTANTIATE_TEST_SUITE_P(Table, FrenchIcons,
                         testing::Values(128, 130, 131, 132, 133, 134, 149, 150, 151, 152, 153,
                                         154, 155, 156, 157, 158, 159, 160, 161, 162, 163, 164));

class FrenchCommandImages : public testing::TestWithParam<int>
{
};

TEST_P(FrenchCommandImages, Renders)
{
    ASSERT_NE(FrenchModule(), nullptr);
    EXPECT_FALSE(CToolbarResource::CommandImage(*FrenchModule(), GetParam()).isNull());
}

// These are command ids, as in the menus above. Of the ids in menus 128, 135 and 144, four from
// the "&Affichage" popup are not in the list: 59392, 32918, 59393 and 57653.
INSTANTIATE_TEST_SUITE_P(Table, FrenchCommandImages,
                         testing::Values(32771, 32772, 32773, 32774, 32777, 32778, 32779, 32917,
                                         32919, 32921, 57604, 57606, 57607, 57664, 57665));

// The splash picture and its outline are the program's own, never the module's.
TEST(FrenchModule, HoldsNoSplash)
{
    ASSERT_NE(FrenchModule(), nullptr);
    // Walks the subfolders too, and the whole path is tested, so a folder named splash is caught
    // as well as a file, in upper or lower case.
    QDirIterator it(QStringLiteral(":/module/fr"), QDir::Files, QDirIterator::Subdirectories);
    // With the module's root absent the walk would find nothing and pass.
    ASSERT_TRUE(it.hasNext());
    while (it.hasNext()) {
        const QString strPath = it.next();
        EXPECT_FALSE(strPath.contains(QStringLiteral("splash"), Qt::CaseInsensitive))
            << strPath.toStdString();
    }
    // Data() has to come back empty here, with no fallback to the program's own copies, which the
    // last two checks show to exist under :/program.
    EXPECT_TRUE(FrenchModule()->Data(QStringLiteral("splash/147.svg")).isEmpty());
    EXPECT_TRUE(FrenchModule()->Data(QStringLiteral("splash/148.txt")).isEmpty());
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/program/splash/147.svg")));
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/program/splash/148.txt")));
}

} // namespace
