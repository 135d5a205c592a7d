-- Page 3 of the printed summary: the key paragraph, drawn by the printing
-- code into "summary_text"; what does not fit flows on to further pages.

ReadFile("scripts/reportsummarylong_parts.lua")

Window{
  name = "reportsummarylong3_print",
  x = 0, y = 0, w = kSummaryPageWidth, h = kSummaryPageHeight,
  SummaryPageTitle("reports_summary_long_title_keys"),
  SummaryKeyBox(),
  SummaryFooter(),
}()
