#pragma once

#include "views/CLogView.h"

// The log of the users' chat lines and private messages ("Client's communication" tab).
class CClientsComView : public CLogView
{
    Q_OBJECT
public:
    static constexpr const char* kSection = "CClientsComView";

    explicit CClientsComView(CSettingsStore& settings, const IconProvider& fnIcons = {},
                             QWidget* pParent = nullptr);

    // Clock, envelope, then the ten user icons (no computer image): icon index i shows
    // position i + 2, whatever its value.
    static SLogImages Images();
};
