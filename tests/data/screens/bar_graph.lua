-- A bar graph as a report places it: the value axis left of a horizontally
-- scrolling row, the label band under it, two buttons that scroll by a bar,
-- and a colour list for each of two bar styles.
VBarGraph{ name = 'graph', x = 20, y = 20, w = 420, h = 240,
  yDisplayInterval = 10, yLineInterval = 10, barSpacing = 10, barWidth = 30,
  textHeight = 10, textSpace = 14,
  colors = {
    { {0.85, 0.30, 0.25, 1}, {0.25, 0.55, 0.85, 1}, {0.30, 0.70, 0.35, 1} },
    { {0.90, 0.70, 0.20, 1}, {0.55, 0.35, 0.75, 1} },
  },
  RScrollable{ name = 'ScrollingGraph', x = 80, y = 10, w = 300, h = 200, vscroll = false },
  Button{ name = 'BtnLeft', x = 0, y = 216, w = 24, h = 24 },
  Button{ name = 'BtnRight', x = 396, y = 216, w = 24, h = 24 },
}()
