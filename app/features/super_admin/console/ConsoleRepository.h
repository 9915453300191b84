#pragma once
#include "core/api/Result.h"

#include <qcoro/qcorotask.h>

// What the console's own views ask the service: the executive dashboard and the platform's
// public content (languages, CMS pages, custom styling, SEO).
namespace ConsoleRepository {

// The dashboard object of a period ("today", "7d", "30d", "this_month"): the reply's data, or
// its inner "data" object when it has one.
QCoro::Task<Result<Json>> dashboard(QString period);

// The four content replies, each reduced as the content view reads it, or its failure.
struct ContentSnapshot {
    Result<Json> languages;               // a list
    Result<Json> pages;                   // a list
    Result<std::optional<Json>> styling;  // none: the reply carried no data
    Result<std::optional<Json>> seo;      // the object under "seo", when there is one
};
// Sends the four reads one after the other; each part carries its own failure.
QCoro::Task<ContentSnapshot> content();

// A figure given as a number, or as text that reads as one ("45000.00"); anything else is
// missing.
std::optional<double> numberAt(const Json& object, const char* key);

// A new CMS page; the texts are trimmed and the status is always 1.
QCoro::Task<Result<bool>> savePage(QString title, QString slug, QString content);
// The custom CSS and JavaScript exactly as typed.
QCoro::Task<Result<bool>> saveStyling(QString css, QString js);

}  // namespace ConsoleRepository
