#pragma once

#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QSize>
#include <functional>

// An icon that keeps its pictures only while they are asked for. `make` builds the icon it stands
// for, whose answers it gives; `sizes` are that icon's own sizes (of its normal pictures, in the
// order it holds them) and `atOwnSize(i)` makes the picture of sizes[i], which is handed out at once
// and not kept. A request at any other size or in another mode is answered by an icon from `make`,
// made for it and dropped again; that answer is kept, so each such request is worked out once.
// For an icon that lives long and is rarely drawn, such as a window icon or a menu item's.
QIcon iconOnRequest(std::function<QIcon()> make, QList<QSize> sizes, std::function<QPixmap(qsizetype)> atOwnSize);
