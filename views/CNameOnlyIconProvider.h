#pragma once

#include <QFileIconProvider>

// Icons and type names for the file dialogs taken from file names alone. Qt's own provider
// reads the start of each file to guess its type, and a file such as /proc/kmsg blocks that
// read for ever: the dialog then never closes and the window stops.
class CNameOnlyIconProvider : public QFileIconProvider
{
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;
};
