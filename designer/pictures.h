#pragma once

#include <QPixmap>

/// The pictures the window draws itself.
namespace Pictures {
/// The panel picture: 900 x 556, a horizontal gradient, teal at both edges and pure cyan about
/// 400 pixels from the left.
QPixmap panelGradient();
/// A small yellow filing cabinet, the file icon.
QPixmap fileIcon();
/// The field and table picker icons and the query run icon.
QPixmap pickerIcon(bool table);
QPixmap runIcon();
}
