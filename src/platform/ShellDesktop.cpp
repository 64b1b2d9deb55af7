// Shell open on the desktop: the address goes to the desktop's default program through Qt.
#include <QDesktopServices>
#include <QUrl>

#include "core/Exception.h"
#include "platform/QtText.h"
#include "platform/Shell.h"

namespace vadoveru::platform::detail {

void OpenWithSystem(const std::string& address) {
    if (!QDesktopServices::openUrl(QUrl(ToQString(address))))
        throw Exception("Cannot open " + address);
}

} // namespace vadoveru::platform::detail
