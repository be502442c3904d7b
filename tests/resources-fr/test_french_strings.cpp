// The French string table of VelintoFr.rcc: exact texts, completeness against the English
// table, the texts shared by both languages, and the module's version.

#include "FrenchModule.h"

#include "platform/CResourceModule.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QHash>

#include <ostream>
#include <stdexcept>

namespace {

struct SStringCase
{
    int m_nId;
    const char16_t* m_pszText;
};

// GoogleTest prints a parameter through this operator, so a failing case is named by its string id
// and not by a dump of the struct's bytes.
std::ostream& operator<<(std::ostream& os, const SStringCase& c)
{
    return os << "string " << c.m_nId;
}

// ASSERT_* cannot be used in a function that returns a value, so a null module is reported by an
// exception, which GoogleTest by default turns into a failure of the running test. The tests
// assert FrenchModule() first, which leaves this as a second guard.
const CResourceModule& French()
{
    const CResourceModule* pFrench = FrenchModule();
    if (!pFrench)
        throw std::runtime_error("VelintoFr.rcc could not be loaded");
    return *pFrench;
}

// Parses the default module's raw table into ids and texts, so tests can walk the ids it really
// holds. The order of a QHash is unspecified, so a caller must not rely on it.
QHash<int, QString> EnglishTable()
{
    return CResourceModule::ParseStringTable(
        CResourceModule::Default().Data(QStringLiteral("strings.tsv")));
}

TEST(FrenchModule, LoadsFromTheBuiltFile)
{
    // Checked before the pointer, so a file that was not built can be told from one that failed to
    // load.
    ASSERT_TRUE(QFile::exists(QStringLiteral(VELINTO_FRENCH_MODULE_FILE)));
    ASSERT_NE(FrenchModule(), nullptr);
    EXPECT_FALSE(FrenchModule()->IsEmpty());
    EXPECT_EQ(FrenchModule()->Root(), QStringLiteral(":/module/fr"));
}

class FrenchStrings : public testing::TestWithParam<SStringCase>
{
};

TEST_P(FrenchStrings, ExactText)
{
    ASSERT_NE(FrenchModule(), nullptr);
    EXPECT_EQ(French().String(GetParam().m_nId), QString::fromUtf16(GetParam().m_pszText));
}

// The comparison is exact, so the trailing blanks of 32880, the double spaces in 32893 and 32861
// and the newlines all count. Adjacent literals are joined: the two of 32872 make one text.
INSTANTIATE_TEST_SUITE_P(
    Table, FrenchStrings,
    testing::Values(
        SStringCase{128, u"Velinto (Serveur)"},
        SStringCase{57344, u"Velinto (Serveur)"},
        SStringCase{57345, u"Prêt"},
        SStringCase{32869, u"Connecté au serveur. Votre enregistrement s.v.p ..."},
        SStringCase{32870, u"Serveur"},
        SStringCase{32858, u"Serveur"},
        SStringCase{32871,
                    u"Désoler. Ce nom de scène est déja utilisé. Essayez un autre nom. Merci."},
        SStringCase{32872, u"%d clients sont présentement connectés au serveur.\n"
                           u"Êtes-vous certain de vouloir arrêter le serveur?"},
        SStringCase{32875, u"Connection terminé par le serveur."},
        SStringCase{32880, u"Temps Courant            "},
        SStringCase{32881, u"État connection."},
        SStringCase{32886, u"%Y-%m-%d %H:%M:%S"},
        SStringCase{32887, u"Aucuns élément à afficher dans cette vue."},
        SStringCase{32893, u"Numéro de port invalide.\n"
                           u"Numéro de port est valide entre  %d et %d."},
        SStringCase{32896, u"%D Jour, %H:%M:%S"},
        SStringCase{32897, u"IP Local\n"},
        SStringCase{32860, u"Fichiers Texte (*.txt)|*.txt|Tous les fichiers (*.*)|*.*||"},
        SStringCase{32861, u"Impossible de créer le fichier %s.  Échec de l'opération."},
        SStringCase{32903, u"Connexion fermée par le client."},
        SStringCase{32904, u"Message invalide, connexion fermée."},
        SStringCase{32771, u"Selectionner la langue anglaise\nLangue anglaise"},
        SStringCase{32772, u"Selectionner la langue française\nLangue française"},
        SStringCase{32917, u"Afficher les préferences dialog\nAfficher préferences"},
        SStringCase{32920, u"Connect toi sur internet et velinto!"},
        SStringCase{57606, u"Change les options d'imprimante et d'impression\n"
                           u"Configuration de l'impression"},
        SStringCase{57665, u"Quitter Velinto (Serveur)\nQuitter"},
        SStringCase{61184, u"Change la taille de la fenêtre"},
        SStringCase{61185, u"Change la position de la fenêtre"},
        SStringCase{61186, u"Réduit la fenêtre en icône"},
        SStringCase{61187, u"Agrandit la fenêtre au format de l'écran"},
        SStringCase{61188, u"Passe à la fenêtre de document suivante"},
        SStringCase{61189, u"Passe à la fenêtre de document précédente"},
        SStringCase{61190, u"Ferme la fenêtre active et propose l'enregistrement des documents"},
        SStringCase{61202, u"Restaure la fenêtre à sa taille d'origine"},
        SStringCase{61203, u"Active la liste des tâches"}));

// What goes on the wire and into text exports: Windows-1252 bytes.
struct SWireCase
{
    int m_nId;
    const char* m_pszBytes;
};

std::ostream& operator<<(std::ostream& os, const SWireCase& c)
{
    return os << "string " << c.m_nId;
}

class FrenchWireStrings : public testing::TestWithParam<SWireCase>
{
};

TEST_P(FrenchWireStrings, Windows1252)
{
    ASSERT_NE(FrenchModule(), nullptr);
    // In Windows-1252 "é" is the single byte E9, where UTF-8 would give C3 A9, so a wrong encoding
    // fails even though the text would read the same.
    EXPECT_EQ(French().WireString(GetParam().m_nId), QByteArray(GetParam().m_pszBytes));
}

// A hex escape takes in as many hex digits as follow it. In "fermée" the final e is such a digit
// and would be swallowed by the E9 before it, so the literal is closed and reopened between them.
INSTANTIATE_TEST_SUITE_P(
    Table, FrenchWireStrings,
    testing::Values(SWireCase{32870, "Serveur"},
                    SWireCase{32903, "Connexion ferm\xe9""e par le client."},
                    SWireCase{32902, "%s d\xe9""connect\xe9 par le serveur!"},
                    SWireCase{32900, "\xca""tes-vous certain de vouloir d\xe9""connecter %s?"},
                    SWireCase{32877, "Bienvenue %s. Session d\xe9""marr\xe9""e!"}));

// Every id of the English table has a French text: a string the module lacks would read as
// empty while French is current.
TEST(FrenchStringTable, HasEveryEnglishId)
{
    ASSERT_NE(FrenchModule(), nullptr);
    const QHash<int, QString> english = EnglishTable();
    // With an empty table the loop below would check nothing and pass.
    ASSERT_FALSE(english.isEmpty());
    for (auto it = english.cbegin(); it != english.cend(); ++it)
        EXPECT_FALSE(French().String(it.key()).isEmpty()) << "string " << it.key();
}

// Texts that are the same in both languages, and every other one translated.
TEST(FrenchStringTable, SharedTextsAreTheEnglishOnesAndTheRestIsTranslated)
{
    ASSERT_NE(FrenchModule(), nullptr);
    // The list works both ways: a listed id must read the same in both languages, and an unlisted
    // one must differ. An absent French text reads as empty and so passes as different here;
    // HasEveryEnglishId is the test that catches it.
    const QList<int> lstShared = {32851, 32856, 32859, 32864, 32889, 32899, 32901};
    const QHash<int, QString> english = EnglishTable();
    for (auto it = english.cbegin(); it != english.cend(); ++it) {
        if (lstShared.contains(it.key()))
            EXPECT_EQ(French().String(it.key()), it.value()) << "string " << it.key();
        else
            EXPECT_NE(French().String(it.key()), it.value()) << "string " << it.key();
    }
}

// The table file keeps the module's own format: ascending ids, one "ID<TAB>text" per line.
TEST(FrenchStringTable, FileIsInAscendingIdOrder)
{
    ASSERT_NE(FrenchModule(), nullptr);
    const QByteArray data = French().Data(QStringLiteral("strings.tsv"));
    ASSERT_FALSE(data.isEmpty());
    // Starting at 0 with a strict comparison means that ids must be positive, and that a repeated
    // id fails as well as a descending one.
    int nPrevious = 0;
    for (const QByteArray& line : data.split('\n')) {
        // split() leaves an empty last piece after a closing newline.
        if (line.isEmpty())
            continue;
        const qsizetype tab = line.indexOf('\t');
        // indexOf gives -1 without a tab and 0 when no id stands before it. Both stop here, since
        // first(tab) must not be called with a negative length.
        ASSERT_GT(tab, 0) << line.constData();
        bool ok = false;
        const int nId = line.first(tab).toInt(&ok);
        ASSERT_TRUE(ok) << line.constData();
        EXPECT_GT(nId, nPrevious) << line.constData();
        nPrevious = nId;
    }
}

// The current module decides the server's name and the time format the service uses.
TEST(FrenchStringTable, CurrentModuleServesFrenchTexts)
{
    ASSERT_NE(FrenchModule(), nullptr);
    // SetCurrent changes state shared by the whole process. The texts are fetched first and the
    // default restored before the checks, so a failing check leaves no French behind for later
    // tests.
    CResourceModule::SetCurrent(FrenchModule());
    const QString strName = LoadString(32870);
    const QByteArray wireClosed = LoadWireString(32903);
    CResourceModule::SetCurrent(nullptr);
    EXPECT_EQ(strName, QStringLiteral("Serveur"));
    EXPECT_EQ(wireClosed, QByteArray("Connexion ferm\xe9""e par le client."));
    EXPECT_EQ(LoadString(32870), QStringLiteral("Server"));
}

TEST(FrenchModule, VersionIsReadable)
{
    ASSERT_NE(FrenchModule(), nullptr);
    // The version is read in two ways: through the module, and by its resource path with a plain
    // QFile, which needs the loaded file to be mounted under :/module/fr. trimmed() drops a
    // closing line break.
    EXPECT_EQ(French().Data(QStringLiteral("version.txt")).trimmed(), QByteArray("1.0B"));
    QFile file(QStringLiteral(":/module/fr/version.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    EXPECT_EQ(QString::fromUtf8(file.readLine()).trimmed(), QStringLiteral("1.0B"));
}

} // namespace
