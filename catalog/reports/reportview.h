#pragma once

#include "catalog/reports/reportmodel.h"

#include <QDialog>
#include <QFont>

#include <functional>

class QComboBox;
class QLabel;
class QPainter;
class QPrinter;
class QPushButton;
class QScrollArea;

namespace Reports {

QFont toFont(const FontSpec& spec);

// The one painting routine behind the preview, the printer and the PDF. `printable` is the
// printable area in the painter's device coordinates; font sizes follow the device's resolution.
void paintPage(QPainter& painter, const Page& page, const QRectF& printable);

// Writes every page to a PDF file. An existing file is replaced only when the whole file is
// written; on failure returns false and `error` says why in Hungarian.
bool writePdf(const QList<Page>& pages, const QString& title, const QString& path, QString* error);
void printPages(const QList<Page>& pages, const QString& title, QPrinter* printer);

class PageView;

// The modal print preview: page navigation, zoom, printing through Qt's print dialog, and PDF.
class Tfrm_Preview : public QDialog
{
    Q_OBJECT

public:
    Tfrm_Preview(const QString& title, QList<Page> pages, QWidget* parent = nullptr);

    const QList<Page>& pages() const { return m_pages; }
    int currentPage() const { return m_current; } // 0-based
    void showPage(int index);
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);

    void printReport(); // asks for the printer through Qt's print dialog
    bool exportPdf();   // asks for the file name through the common file dialog

protected:
    void keyPressEvent(QKeyEvent* e) override; // Page Up/Down, Ctrl+Home/End turn the pages

private:
    void updateControls();
    QString m_title;
    QList<Page> m_pages;
    int m_current = 0;
    double m_zoom = 0.8;
    PageView* m_view = nullptr;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_pageLabel = nullptr;
    QComboBox* m_zoomBox = nullptr;
    QPushButton *m_first = nullptr, *m_prev = nullptr, *m_next = nullptr, *m_last = nullptr;
};

// Shows the pages in the modal preview (or hands it to the hook) and returns when it closes.
void ShowPreview(QWidget* owner, const QString& title, const QList<Page>& pages);

} // namespace Reports
