// Every resource id the program names exists in the English module, under the kinds its entry
// in the one id header gives.
#include "platform/CResourceModule.h"
#include "platform/ResourceIds.h"
#include "tests/support/ReadFile.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <map>

namespace {

// The command ids that a menu, toolbar or accelerator table of the module refers to.
void CollectCommands(const QJsonValue& value, QSet<int>& setCommands)
{
    // Array elements are visited for the objects they may contain; a bare number in an array is
    // dropped by the next test.
    if (value.isArray()) {
        for (const QJsonValue& item : value.toArray())
            CollectCommands(item, setCommands);
        return;
    }
    // Ends the recursion at plain values, which have no keys to look at.
    if (!value.isObject())
        return;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.key() == QLatin1String("command")) {
            setCommands.insert(it.value().toInt());
        } else if (it.key() == QLatin1String("commands")) {
            // These arrays hold bare ids, so they are read here; passing them to the recursive
            // call would lose every number.
            for (const QJsonValue& nId : it.value().toArray())
                setCommands.insert(nId.toInt());
        } else {
            // Descends through whatever other keys there are, so commands in nested items are
            // found without knowing the names of those keys.
            CollectCommands(it.value(), setCommands);
        }
    }
}

QSet<int> ReferencedCommands(const CResourceModule& module)
{
    QSet<int> setCommands;
    // The three folders go into one set: a command id counts as present when just one of these
    // tables refers to it.
    for (const char* pszFolder : {"menus", "toolbars", "accelerators"}) {
        QDirIterator it(module.Root() + u'/' + QLatin1String(pszFolder));
        // A file that does not parse as a JSON object yields an empty one and adds nothing.
        while (it.hasNext())
            CollectCommands(QJsonDocument::fromJson(ReadFile(it.next())).object(), setCommands);
    }
    return setCommands;
}

} // namespace

TEST(ResourceIds, EveryIdExistsInTheEnglishModule)
{
    const CResourceModule& english = CResourceModule::Default();
    // The table is parsed directly because String() returns an empty text for an unknown id, which
    // could not be told from an entry that is present but blank.
    const QHash<int, QString> mapStrings =
        CResourceModule::ParseStringTable(english.Data(QStringLiteral("strings.tsv")));
    ASSERT_FALSE(mapStrings.isEmpty());
    const QSet<int> setCommands = ReferencedCommands(english);
    // With nothing collected, each command id would fail below; stopping here gives one clear
    // failure instead.
    ASSERT_FALSE(setCommands.isEmpty());

    // A kind's resource for an id: present or not.
    const std::map<unsigned, std::function<bool(int)>> mapHas = {
        {RK_STRING, [&](int nId) { return mapStrings.contains(nId); }},
        {RK_COMMAND, [&](int nId) { return setCommands.contains(nId); }},
        {RK_MENU,
         [&](int nId) {
             // Data() is empty for a file that is not there, so an empty file counts as missing
             // too. The other file-based kinds rely on the same rule.
             return !english.Data(QStringLiteral("menus/%1.json").arg(nId)).isEmpty();
         }},
        {RK_TOOLBAR,
         [&](int nId) {
             return !english.Data(QStringLiteral("toolbars/%1.json").arg(nId)).isEmpty();
         }},
        {RK_ACCELERATORS,
         [&](int nId) {
             return !english.Data(QStringLiteral("accelerators/%1.json").arg(nId)).isEmpty();
         }},
        {RK_DIALOG,
         [&](int nId) {
             return !english.Data(QStringLiteral("dialogs/%1.json").arg(nId)).isEmpty();
         }},
        {RK_ICON,
         [&](int nId) { return !english.Data(QStringLiteral("icons/%1.svg").arg(nId)).isEmpty(); }},
        {RK_SPLASH,
         [](int nId) {
             // The splash lies under the program's own resource root and not in the language
             // module, so this check does not use the module. Either of the two file types is
             // enough.
             const QString strBase = QStringLiteral(":/program/splash/%1").arg(nId);
             return !ReadFile(strBase + ".svg").isEmpty() || !ReadFile(strBase + ".txt").isEmpty();
         }},
    };

    for (const SResourceIdEntry& entry : kResourceIdTable) {
        SCOPED_TRACE(entry.m_pszName);
        // An entry without kinds would pass the loop below without a single check.
        EXPECT_NE(entry.m_nKinds, 0u);
        for (const auto& [nKind, fnHas] : mapHas) {
            // Kinds are bits, and each one set must be satisfied: an entry marked as menu and
            // toolbar needs both files. A new kind needs its own row in mapHas, or its entries go
            // unchecked here.
            if (entry.m_nKinds & nKind) {
                EXPECT_TRUE(fnHas(entry.m_nId)) << "kind " << nKind << ", id " << entry.m_nId;
            }
        }
    }
}

TEST(ResourceIds, NoTwoNamesForOneResource)
{
    // Ids of the same kind are distinct; across kinds an id may repeat (IDR_MAINFRAME names a
    // menu, a toolbar and an icon; string 128 is the application title).
    std::map<std::pair<unsigned, int>, const char*> mapSeen;
    for (const SResourceIdEntry& entry : kResourceIdTable) {
        // Walks the kind bits 1, 2, 4 and so on up to RK_SPLASH, which must therefore stay the
        // highest kind; a higher bit would be passed over.
        for (unsigned nKind = 1; nKind <= RK_SPLASH; nKind <<= 1) {
            if (!(entry.m_nKinds & nKind))
                continue;
            // emplace keeps an existing entry, so on a clash the iterator still points to the
            // earlier name and the message can give both.
            const auto [it, bNew] = mapSeen.emplace(std::pair(nKind, entry.m_nId), entry.m_pszName);
            EXPECT_TRUE(bNew) << entry.m_pszName << " and " << it->second << " both name "
                              << entry.m_nId;
        }
    }
}
