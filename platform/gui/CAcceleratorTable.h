#pragma once

#include <QByteArray>
#include <QKeySequence>
#include <QList>

#include <optional>

class CResourceModule;

// Accelerator table resource "accelerators/<id>.json" of a module:
//
//   { "id": 128,
//     "keys": [ { "key": "Ctrl+P", "command": 57607 }, { "key": "F6", "command": 57680 } ] }
//
// "key" is a key sequence in Qt's portable text form ("Ctrl+P", "Shift+Del", "Alt+Backspace");
// one command may have several keys. "id", when present, must match the file's id.
class CAcceleratorTable
{
public:
    struct SEntry
    {
        QKeySequence m_key;
        int m_nCommand = 0;
    };
    using Entries = QList<SEntry>;

    // The entries in file order; nothing when the data is malformed.
    static std::optional<Entries> Parse(const QByteArray& data, int nId);
    // Nothing when the module lacks the table or it is malformed.
    static std::optional<Entries> Load(const CResourceModule& module, int nId);
};
