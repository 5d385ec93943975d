#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace Engine {
class Table;
}

struct FieldLinkOptions
{
    bool upperCase = false;
    bool readOnly = false;
    QString format; // "00000" zero-padded number, "yyyy.MM.dd" date
};

// Binds one widget to one field of a table's current row, the way data-aware controls do:
// the widget shows the field, and what the user types goes into the row when the widget
// loses the focus (or commit() is called). A value the field cannot hold is answered with
// the data layer's message, and the focus stays in the widget.
class FieldLink : public QObject
{
    Q_OBJECT

public:
    using Options = FieldLinkOptions;

    static FieldLink* bind(QLineEdit* w, Engine::Table* t, const QString& field, Options o = {});
    static FieldLink* bind(QComboBox* w, Engine::Table* t, const QString& field,
                           Options o = {}); // editable combo
    static FieldLink* bind(QPlainTextEdit* w, Engine::Table* t, const QString& field, Options o = {});
    static FieldLink* bind(QCheckBox* w, Engine::Table* t, const QString& field, Options o = {});
    static FieldLink* bind(QLabel* w, Engine::Table* t, const QString& field, Options o = {}); // display only

    // Writes the widget's text into the row; false (after the message) when the field refuses it.
    bool commit();
    void refresh(); // shows the field's current value
    QWidget* widget() const { return m_widget; }
    // Characters the field holds (0: no limit), and how many more fit in a multi-line control,
    // each line break counted as the two characters it is stored as.
    int maxLength() const { return m_maxLength; }
    int remaining() const;
    static QString remainingText(int remaining)
    {
        return QStringLiteral("Még %1 karakter írható").arg(remaining);
    }
    QString fieldName() const { return m_field; }

    // Commits every link below root; false at the first refusal (the focus is then in that widget).
    static bool commitAll(QWidget* root);
    // A button that throws away what was typed (Mégsem): taking the focus to it writes nothing,
    // so a value the field would refuse does not stop the window from closing.
    static void markDiscarding(QWidget* button);
    // The window below root closes without saving: leaving its fields from now on writes nothing.
    static void discardAll(QWidget* root);

signals:
    void remainingChanged(int remaining);

private:
    FieldLink(QWidget* w, Engine::Table* t, const QString& field, Options o);
    bool eventFilter(QObject* watched, QEvent* event) override;
    QString widgetText() const;
    void setWidgetText(const QString& text);
    void limitMemo();

    QPointer<QWidget> m_widget;
    Engine::Table* m_table;
    QString m_field;
    Options m_options;
    bool m_updating = false;
    bool m_committing = false;
    bool m_limiting = false;
    int m_maxLength = 0;
    QString m_acceptedText; // a memo's text as last checked against m_maxLength
    bool m_discarding = false;
};
