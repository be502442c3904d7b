#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

// One language's resources: a Qt resource tree holding the string table (and, for the window,
// menus, dialog templates, toolbars and icons), all looked up by numeric id. English is
// compiled into the program; another language is a .rcc file registered while it is current.
// A resource the current module lacks reads as empty: nothing falls back to another module.
class CResourceModule
{
public:
    ~CResourceModule();
    CResourceModule(const CResourceModule&) = delete;
    CResourceModule& operator=(const CResourceModule&) = delete;

    // The program's own module (English).
    static const CResourceModule& Default();

    // Reads a module file (for example VelintoFr.rcc) whose tree lives under `root` into
    // memory and registers it from there, so that the file may change or vanish while the
    // module is in use. Returns null when the file cannot be read, is damaged or cut short,
    // or holds no string table.
    static std::unique_ptr<CResourceModule> Load(const QString& strFile, const QString& strRoot);

    // The module every resource is currently taken from; the default until changed.
    static const CResourceModule& Current();
    static void SetCurrent(const CResourceModule* pModule);
    // Increases whenever the current module changes, so callers can drop cached texts.
    static int Generation();

    QString String(int nId) const;
    // The string in Windows-1252, as it goes on the wire or into a file.
    QByteArray WireString(int nId) const;
    // Raw bytes of a file of this module's tree ("strings.tsv", "menus/128.json", ...).
    QByteArray Data(const QString& strRelativePath) const;
    QString Root() const { return m_strRoot; }
    bool IsEmpty() const { return m_mapStrings.isEmpty(); }

    // What this module lacks of the reference: each file of the reference's tree that is
    // missing or empty here, each JSON file that does not parse, and "strings.tsv" when a
    // string id of the reference is missing. Empty for a complete module.
    QStringList MissingFrom(const CResourceModule& reference) const;

    // Parses the string-table format: one "ID<TAB>text" line each, escapes \n, \t and \\.
    static QHash<int, QString> ParseStringTable(const QByteArray& data);

private:
    CResourceModule(QString strRoot, QByteArray fileData);

    QString m_strRoot;
    const QByteArray m_fileData; // the registered copy of the file; empty when compiled in
    QHash<int, QString> m_mapStrings;
    QHash<int, QByteArray> m_mapWire;
};

// Shorthand for the current module's string.
inline QString LoadString(int nId)
{
    return CResourceModule::Current().String(nId);
}
inline QByteArray LoadWireString(int nId)
{
    return CResourceModule::Current().WireString(nId);
}
