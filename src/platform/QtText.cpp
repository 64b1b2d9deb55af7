#include "platform/QtText.h"

#include "core/Text1252.h"

namespace vadoveru {

QString ToQString(std::string_view cp1252) {
    const std::u16string u = Utf16FromCp1252(cp1252);
    return QString::fromUtf16(u.data(), static_cast<qsizetype>(u.size()));
}

std::string FromQString(const QString& text) {
    return Cp1252FromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                               static_cast<std::size_t>(text.size())));
}

} // namespace vadoveru
