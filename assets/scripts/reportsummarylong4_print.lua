-- The further pages of the printed summary: the next lines of the key
-- paragraph, in a box as wide as page 3's.

ReadFile("scripts/reportsummarylong_parts.lua")

Window{
  name = "reportsummarylong4_print",
  x = 0, y = 0, w = kSummaryPageWidth, h = kSummaryPageHeight,
  SummaryPageTitle("reports_summary_long_title_more"),
  SummaryKeyBox(),
  SummaryFooter(),
}()
