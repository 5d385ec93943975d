#pragma once

#include "catalog/search/searchcontext.h"

#include <QDialog>
#include <QStringList>

class QAction;
class QToolBar;
class QTreeWidget;

// The lines of a lista text, at CR LF or LF; a final line break adds no empty line, an empty
// text has none.
QStringList ListaLines(const QString& text);

// Sort key of the Hungarian case-insensitive order (the engine's HU collation): comparing two
// keys byte by byte orders their texts as the collation does.
QByteArray HungarianSortKey(const QString& text);

// The query of the list compilation, with the view's filter on its rows when filtered.
QString ListaSql(const QString& filter, bool filtered);

// "Lista": every line of the lista texts of the view's items beside the item's title.
class Tfrm_Lista : public QDialog
{
    Q_OBJECT

public:
    explicit Tfrm_Lista(QWidget* parent = nullptr);
    ~Tfrm_Lista() override;

    // Reads the entries of the items that pass the filter. Throws Engine::DbError.
    void build(const QString& connection, const QString& filter, bool filtered);
    // The az of the selected entry, -1 when none is selected.
    int selectedAz() const;
    int sortColumn() const { return m_sortColumn; }

    void aUgrikExecute();
    void aBezarExecute();
    void ListView1ColumnClick(int column);

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void done(int r) override;

private:
    void FormShow();
    void FormClose();
    void sortList();

    int m_sortColumn = 0;
    bool m_shown = false;
    bool m_closed = false;

    QToolBar* ToolBar1;
    QTreeWidget* ListView1;
    QAction* aUgrik;
    QAction* aBezar;
};

// The list compilation of the main window over the view of context.Tbl; the chosen entry's item
// becomes the view's current item. Gives its az, or -1.
int ShowList(const SearchContext& context, QWidget* parent);
