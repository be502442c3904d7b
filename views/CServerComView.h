#pragma once

#include "views/CLogView.h"

// The log of the server's own events ("Server communication" tab).
class CServerComView : public CLogView
{
    Q_OBJECT
public:
    static constexpr const char* kSection = "ServerComView";

    explicit CServerComView(CSettingsStore& settings, const IconProvider& fnIcons = {},
                            QWidget* pParent = nullptr);

    // Clock, envelope, computer, then the ten user icons; the server's own entries (icon
    // index -1) show the computer, a user's index i shows position i + 3.
    static SLogImages Images();
};
