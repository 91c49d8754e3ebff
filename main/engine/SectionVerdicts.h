#pragma once
#include <string>

class RunOperator;

// Rewrites a run's print-out so that every section marked with FIXTEXT,SPLIT,START,<name> ...
// FIXTEXT,SPLIT,STOP,<name> ends with "<name>: PASS" or "<name>: FAIL" (FAIL when the section holds
// "FAIL"; a section without STOP runs to "Measurement time:" and is also judged by "FAILED" after
// it). A missing or unreadable file stays as it is; a marker out of order is reported in an error
// box and the file is left unchanged.
void WriteSectionVerdicts(const std::string& printoutPath, RunOperator& op);
