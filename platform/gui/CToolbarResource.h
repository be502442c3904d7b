#pragma once

#include <QByteArray>
#include <QIcon>
#include <QList>

#include <optional>

class CCommandSet;
class CResourceModule;
class QToolBar;

// Toolbar resource "toolbars/<id>.json" of a module: the image size and the ordered command
// ids of the buttons, 0 standing for a separator.
//
//   { "id": 128, "imageSize": 16, "commands": [57604, 0, 57607, 0, 32773, 32774, 0, 32921] }
//
// The image of command N is "images/<N>.svg" of the same module; a command without one is a
// button without an image. A toolbar that is never shown (such as the images of a menu) has
// the same form. "id", when present, must match the file's id.
struct SToolbarResource
{
    int m_nImageSize = 16;
    QList<int> m_lstCommands;

    bool Lists(int nCommand) const { return nCommand > 0 && m_lstCommands.contains(nCommand); }
};

class CToolbarResource
{
public:
    // Nothing when the data is malformed.
    static std::optional<SToolbarResource> Parse(const QByteArray& data, int nId);
    // Nothing when the module lacks the toolbar or it is malformed.
    static std::optional<SToolbarResource> Load(const CResourceModule& module, int nId);

    // The image of a command at nSize pixels; a null icon when the module has none.
    static QIcon CommandImage(const CResourceModule& module, int nCommand, int nSize = 16);

    // Replaces the bar's buttons with the shared actions of the toolbar's commands, sets their
    // images and prompts from the module. False, and an empty bar, when the module lacks the
    // toolbar.
    static bool BuildToolBar(QToolBar* pToolBar, int nToolbarId, CCommandSet& commands,
                             const CResourceModule& module);
};
