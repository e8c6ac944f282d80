#pragma once
// The translation catalogues (translations/*.ts, compiled into the application's resources). Every
// visible text is read with qtTrId(id); the Chinese catalogue is installed whenever an application object
// exists, so a text never reads as its id, and the Uyghur one is installed over it while Uyghur is the
// language. Installing or removing a catalogue sends QEvent::LanguageChange to every widget, so open pages
// retranslate at once.
#include <QString>

namespace catalogue {

// "zh_CN" for the Chinese catalogue, "zh_UG" for the Uyghur one.
bool exists(const QString& localeName);
// The text of `id` in that locale's catalogue (not the one in force); empty when it has none.
QString text(const QString& localeName, const char* id);
// Makes `localeName`'s catalogue the one in force (any name without a catalogue: the Chinese base alone)
// and lays the application out right-to-left for Uyghur, left-to-right otherwise.
void use(const QString& localeName);
// The locale whose catalogue is in force over the base: "zh_UG", or empty.
QString inForce();

} // namespace catalogue
