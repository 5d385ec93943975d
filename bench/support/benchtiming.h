#pragma once

#include <QList>

#include <functional>

// What the benchmarks share: timing a piece of work with the repaint it causes, and the figures.
namespace Bench {

double median(QList<double> v);

// Processor time beside the wall clock: on a shared machine the wall clock also counts the
// time other programs had the processor.
struct Timing
{
    QList<double> wall, cpu;
};

// Work and then the repaint of what is on screen, both on the clock.
void timed(Timing& into, const std::function<void()>& work, const std::function<void()>& repaint = {});

// "<what> median: … ms (max …); processor time median … ms (max …)"; nothing when t is empty.
void report(const char* what, const Timing& t);

// Resident memory of this process in kB; -1 when it cannot be read.
long residentKb();

} // namespace Bench
