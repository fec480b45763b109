#pragma once

#include <QString>
#include <functional>

class QPushButton;

namespace ui::shell {
struct AppContext;
}

namespace ui::documents {

// The "Download PDF" and "Print" buttons of a document's detail. `kind` is "sale-invoice" or "purchase";
// `currentId` gives the id of the document on show (empty: the buttons do nothing). Download offers a
// save dialog with the document's safe file name in the Downloads folder and says where it was saved,
// or why not; print opens the print preview. A failure shows its message as a toast.
void connectDocumentActions(shell::AppContext& context, const QString& kind,
                            std::function<QString()> currentId, QPushButton* download, QPushButton* print);

} // namespace ui::documents
