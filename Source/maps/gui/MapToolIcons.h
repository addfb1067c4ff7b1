#pragma once
// The small pictures of the map page's tool buttons, drawn by the program itself (the program
// ships no icon theme).

#include <QIcon>

enum class TMapToolIcon {
    ZoomIn,
    ZoomOut,
    Pan,
    FullExtent,
    LayerExtent,
    Info,
    AddLayer,
    RemoveLayer,
    Attributes,
    Clipboard,
    Save,
    Background,
};

QIcon MapToolIcon(TMapToolIcon kind);
