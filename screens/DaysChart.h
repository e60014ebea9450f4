// The progress screen's days: the streak of days played, and a chart of the last kChartDays
// days of the learned language, one column a day, oldest at the left and today at the right.
//
// A played day's bar is as tall as the numbers heard that day against the chart's scale:
// its right answers stand at the bottom in solid green, its wrong answers on top of them in
// a red frame with a pale inside, so that the share right reads from the split as well as
// from the colours. A day not played has only its faint track. The scale is the most numbers
// of one of those days, rounded up to 1, 2 or 5 times a power of ten, and written over the
// top left of the bars beside a faint guide line. Under each column its day of the month, in
// digits (no language needed); today's is bold, with a mark under it. A title above and a
// legend below, in the interface language, flowed into as many centred lines as the chart's
// width needs.
//
// The items follow the progress grid's in the screen's list: the streak (where one is
// running), the title, the chart's box, and the legend's samples and words. The box is one
// picture item of a fixed size; its columns, labels and marks are made on the built box by
// DressDaysChart.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "core/DayRecord.h"
#include "menu/MenuTypes.h"

namespace mv {

class Main;
class Node;

struct DaysChart {
    std::array<DayCounts, kChartDays> days{};  // oldest first, today last
    int today = 0;
    int streak = 0;
    int scale = 0;  // numbers heard at the top of the bars; 0 when none of the days was played
};

// Where the items of the days stand in the screen's list.
struct DaysItems {
    std::size_t chart = 0;   // the chart's box
    std::size_t legend = 0;  // the first of the legend's three samples, each before its words
};

// The least of 1, 2, 5, 10, 20, 50, ... that is `most` or more; 0 for 0.
int ChartScale(int most);

// The learned language's last days and the streak, as the store holds them today.
DaysChart ReadDaysChart(Main& m);

// Appends the days' items to `list`.
DaysItems AddDaysItems(Main& m, std::vector<menuItem>& list, const DaysChart& chart);

// Breaks the legend into lines that stand within the chart's width, with the texts measured
// at the base unit of now: on a line while the next sample and its words still fit, else on
// a new centred line.
void PlaceDaysLegend(Main& m, std::vector<menuItem>& list, const DaysItems& at);

// Makes the chart's columns, labels and marks on the built box in `content`, and gives the
// legend's samples their looks; again after each new layout, on what it made before.
void DressDaysChart(Main& m, Node& content, const DaysChart& chart, const DaysItems& at);

}  // namespace mv
