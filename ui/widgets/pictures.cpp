#include "ui/widgets/pictures.h"

namespace pictures {
namespace xpm {
// XPM files are C source; kept in a namespace of their own for their names.
#include "resources/close.xpm"
#include "resources/copy.xpm"
#include "resources/help.xpm"
#include "resources/pictoclip.xpm"
}  // namespace xpm

QImage programIcon()
{
    return QImage(xpm::pictoclip);
}

QImage helpButton()
{
    return QImage(xpm::help);
}

QImage copyButton()
{
    return QImage(xpm::copy);
}

QImage closeButton()
{
    return QImage(xpm::close);
}

}  // namespace pictures
