# Reads memcheck logs and fails on errors or definitely-lost blocks whose
# stack passes through the package's library.
# Usage: Rscript reliability/valgrind-report.R LOG [LOG ...]
logs <- commandArgs(trailingOnly = TRUE)
lines <- unlist(lapply(logs, function(log) c(readLines(log), "")))
body <- sub("^==[0-9]+== ?", "", lines)
# Records are separated by empty lines.
record_id <- cumsum(body == "")
records <- split(body, record_id)
# A frame of the package shows its library's path, or with debug information
# its function names (the registered wrappers, the veltrisan namespace).
ours <- vapply(records, function(r) any(grepl("Veltrisan\\.so|_Veltrisan_|veltrisan::", r)), logical(1))
head_line <- vapply(records, function(r) paste(r[r != ""][1], ""), "")
is_leak <- grepl("definitely lost in loss record", head_line)
is_summary <- grepl("SUMMARY|lost:|reachable:|suppressed:|^Memcheck|^Copyright|^Using|^Command|^Parent|^HEAP|in use at exit|total heap|^For |^Rerun|^Searching", head_line)
# OpenMP's threads, started for options(Veltrisan.threads), stay in their
# pool until the process ends: their stacks are "possibly lost" at exit.
is_pool <- vapply(records, function(r) any(grepl("GOMP_parallel", r)) && any(grepl("pthread_create", r)), logical(1)) &
  grepl("possibly lost in loss record", head_line)
errors <- records[ours & !is_leak & !is_summary & !is_pool]
leaks <- records[ours & is_leak]
summary_line <- grep("ERROR SUMMARY", body, value = TRUE)
cat(paste("valgrind:", summary_line), sep = "\n")
cat(sprintf("valgrind: %d errors and %d definitely-lost blocks from the package's library\n",
            length(errors), length(leaks)))
for (r in c(errors, leaks)[seq_len(min(5, length(errors) + length(leaks)))]) cat(r, sep = "\n")
if (length(errors) + length(leaks) > 0) quit(status = 1)
