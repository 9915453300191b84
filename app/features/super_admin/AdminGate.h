#pragma once
#include <QString>

class DataPage;

// The console is for the platform administrator only; the service refuses everyone else too.
namespace AdminGate {
// The loaded session's role is 1 (the integer or the text "1").
bool allows();
inline const QString refusalText = QStringLiteral("This area is for the platform administrator.");
// Shows the refusal in place of the page's content; true when the page may load.
bool admit(DataPage* page);
}  // namespace AdminGate
