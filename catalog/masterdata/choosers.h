#pragma once

#include "catalog/masterdata/torzsmembers.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <utility>

class QWidget;

// The master-data choosers. Each shows its list modally, positioned on the row whose key is start
// (the first row when there is none), restricted to the rows of group tip where the list has
// groups, with caption as the window's and the column's title. The user may add, change and
// delete rows on the way; those changes are saved at once whatever the result.
//
// Elfogad (or a double click) chooses the current row: its key, 0 on an empty list, and its name.
// Bezár chooses nothing: -1 (or empty text), and name is left as it was.

QString ChooseSzerzo(int start, int tip, const QString& caption, QWidget* parent = nullptr); // name or ""
int ChooseKiado(int start, int tip, const QString& caption, QString& name, QWidget* parent = nullptr);
int ChooseTargykor(int start, int tip, const QString& caption, QString& name, QWidget* parent = nullptr);
int ChooseMufaj(int start, int tip, const QString& caption, QString& name, QWidget* parent = nullptr);
int ChoosePrgtipus(int start, int tip, const QString& caption, QString& name, QWidget* parent = nullptr);
int ChooseMinoseg(int start, int tip, const QString& caption, QString& name, QWidget* parent = nullptr);
int ChooseSorozat(int start, QString& name, QWidget* parent = nullptr);
int ChoosePolc(int start, QString& name, QWidget* parent = nullptr);
// The code (empty when nothing was chosen) and its description.
QString ChooseSzakjel(const QString& start, QString& description, QWidget* parent = nullptr);

// Any list's chooser, run as the functions above run it: (key, name), or nullopt after Bezár. The
// start is the key (the code for classification codes); tip and caption count for partitioned lists.
std::optional<std::pair<QVariant, QString>> ChooseRow(TorzsKind kind, const QVariant& start, int tip,
                                                      const QString& caption, QWidget* parent = nullptr,
                                                      const QString& windowTitle = QString());

// "Törzsadatok hozzáadása": the text typed, lines separated by "\n", after OK; empty otherwise.
QString AskMasterLines(QWidget* parent = nullptr);
// The same with text already in the editor (given back to the user to correct). With save, OK
// hands it the text; when it refuses, the window stays open with the text (as save left it).
using MasterLinesSave = std::function<bool(QString& text)>;
QString AskMasterLines(const QString& initialText, QWidget* parent, const MasterLinesSave& save = {});
