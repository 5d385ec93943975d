/*
 * Times a piece of work, plus an optional repaint, on both the wall clock and the process's
 * processor clock, and appends each result in milliseconds to a Timing. report prints the medians
 * and maxima of those series, and residentKb reads this process's resident memory from the Linux
 * proc status file.
 */
#include "bench/support/benchtiming.h"

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace Bench {

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    // An even count takes the upper middle: the sorted values {1, 2, 3, 4} give v[2] = 3, not 2.5.
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

void timed(Timing& into, const std::function<void()>& work, const std::function<void()>& repaint)
{
    QElapsedTimer t;
    t.start();
    const std::clock_t c0 = std::clock();
    work();
    if (repaint)
        repaint();
    into.cpu << (std::clock() - c0) * 1000.0 / CLOCKS_PER_SEC;
    into.wall << t.nsecsElapsed() / 1e6;
}

void report(const char* what, const Timing& t)
{
    if (t.wall.isEmpty())
        return;
    std::printf("%s median: %.2f ms (max %.2f); processor time median %.2f ms (max %.2f)\n", what,
                median(t.wall), *std::max_element(t.wall.begin(), t.wall.end()), median(t.cpu),
                *std::max_element(t.cpu.begin(), t.cpu.end()));
}

long residentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

} // namespace Bench
