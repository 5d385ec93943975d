#pragma once

#include "catalog/core/kinds.h"

#include <QKeySequence>
#include <QList>
#include <QString>

// The nine views of the main window, one per kind.
using KindView = Core::KindInfo;
using DetailField = Core::DetailField;

inline const QList<KindView>& kindViews()
{
    return Core::Kinds();
}
inline QKeySequence kindShortcut(const KindView& k)
{
    return QKeySequence(k.shortcut, QKeySequence::PortableText);
}
inline QString kindFilter(int tipus)
{
    return QStringLiteral("(tipus=%1)").arg(tipus);
}
