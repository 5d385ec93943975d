/*
 * Builds the modal code page question and returns the page the user picks. Each supported page
 * becomes a combo item under its display name, and the item for ParadoxReader's proposed page is
 * preselected. The chosen text is mapped back to a page number by its position in the list.
 */
#include "maintenance/codepagechoice.h"

#include "common/modal.h"
#include "maintenance/paradox/paradoxcodepage.h"
#include "maintenance/paradox/paradoxreader.h"

#include <QDir>
#include <QFileInfo>
#include <QInputDialog>

namespace Maintenance {

int AskCodePage(const QString& tableFile, int headerCodePage, QWidget* owner)
{
    const QList<int> pages = ParadoxCodePage::supported();
    QStringList items;
    // Stays 0, the first item, when the proposed page is not among the supported ones.
    int proposed = 0;
    for (int i = 0; i < pages.size(); ++i) {
        items.append(ParadoxCodePage::displayName(pages[i]));
        if (pages[i] == ParadoxReader::proposedCodePage())
            proposed = i;
    }
    // A header value of 0 is shown as words rather than as the number 0.
    const QString header =
        headerCodePage == 0 ? QStringLiteral("nincs megadva") : QStringLiteral("%1").arg(headerCodePage);
    // What QInputDialog::getItem builds.
    QInputDialog dlg(owner);
    dlg.setObjectName(QStringLiteral("CodePageDialog"));
    // These properties let code that finds the window by its object name learn which table file
    // and header value it concerns.
    dlg.setProperty(CodePageTableProperty, tableFile);
    dlg.setProperty(CodePageHeaderProperty, headerCodePage);
    dlg.setWindowTitle(QStringLiteral("Kódlap"));
    dlg.setLabelText(QStringLiteral("A(z) %1 tábla fejlécében nincs használható kódlap (fejléc: %2).\n"
                                    "Válassza ki, milyen kódlappal készültek a tábla szövegei:")
                         .arg(QFileInfo(tableFile).fileName(), header));
    dlg.setComboBoxItems(items);
    dlg.setTextValue(items.value(proposed));
    dlg.setComboBoxEditable(false);
    if (ExecModal(dlg) != QDialog::Accepted)
        return 0;
    // The dialog returns the display text, so the page is found by that text's position, which
    // matches the position in pages; a text not in the list gives 0, the same as a cancel.
    const qsizetype i = items.indexOf(dlg.textValue());
    return i >= 0 ? pages[i] : 0;
}

} // namespace Maintenance
