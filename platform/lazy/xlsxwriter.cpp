// Stand-ins for the libxlsxwriter functions the .xlsx export calls.
#include "platform/lazy/lazylib.h"

#include <xlsxwriter.h>

#define XLSX(ret, name, params, args) BDYUQ_LAZY_FUNCTION(BDYUQ_XLSXWRITER_SONAME, ret, name, params, args)

extern "C" {
XLSX(lxw_workbook*, workbook_new_opt, (const char* filename, lxw_workbook_options* options), (filename, options))
XLSX(lxw_worksheet*, workbook_add_worksheet, (lxw_workbook * workbook, const char* name), (workbook, name))
XLSX(lxw_format*, workbook_add_format, (lxw_workbook * workbook), (workbook))
XLSX(lxw_error, workbook_close, (lxw_workbook * workbook), (workbook))
XLSX(void, lxw_workbook_free, (lxw_workbook * workbook), (workbook))
XLSX(void, format_set_bold, (lxw_format * format), (format))
XLSX(lxw_error, worksheet_set_column,
     (lxw_worksheet * worksheet, lxw_col_t first, lxw_col_t last, double width, lxw_format* format),
     (worksheet, first, last, width, format))
XLSX(void, worksheet_freeze_panes, (lxw_worksheet * worksheet, lxw_row_t row, lxw_col_t col), (worksheet, row, col))
XLSX(lxw_error, worksheet_write_string,
     (lxw_worksheet * worksheet, lxw_row_t row, lxw_col_t col, const char* text, lxw_format* format),
     (worksheet, row, col, text, format))
XLSX(char*, lxw_strerror, (lxw_error error), (error))
}
