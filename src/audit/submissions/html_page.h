// A submission's page in the HTML report: its status, hidden text,
// violations, flags, structure findings and differences side by side with
// the template, the changed characters of each changed line marked; and
// the steps to the submissions to look at before and after it.
#pragma once

#include <string>

#include "audit/analysis/submission_audit.h"

// A page as written, but for its steps to the pages before and after,
// which are known only once the next submission to look at is.
struct PageParts {
    std::string top;     ///< up to where the steps go, the title and heading included
    std::string middle;  ///< between the steps at the top and those at the bottom
    std::string bottom;  ///< after the steps at the bottom
};

// A page as the steps on another page name it.
struct PageLink {
    std::string file;    ///< its file's name in the pages folder: "00021.html"
    std::string path;    ///< the submission's path, as HTML
    Status status;
};

// The page of a submission, compared with the template at templatePath;
// with the file's bytes kept (SubmissionResult::bytes), it shows the
// places of the violations and the lines around hidden text, and links
// to the view of the whole file, fileView (a name in the pages folder).
PageParts submissionPage(const SubmissionResult& result, const std::string& templatePath,
                         const std::string& fileView);

// The view of the whole file whose bytes the result kept, every line
// numbered as in the file (with an anchor, "#L12"), the lines of
// violations and hidden text marked; page is the submission's page.
std::string fileViewPage(const SubmissionResult& result, const std::string& page);

// The name of that view in the pages folder, by the row: "00021-file.html".
std::string fileViewName(size_t row);

// The whole page with its steps: links with rel="prev" and rel="next" to
// the pages of the submissions to look at before and after it, where
// there are some (null at either end), and the keys that follow them.
std::string pageWithSteps(const PageParts& page, const PageLink* previous, const PageLink* next);

// The page's file name, by the submission's row in the index (from 1):
// "00021.html", stable from one run to the next over the same files.
std::string pageFileName(size_t row);
