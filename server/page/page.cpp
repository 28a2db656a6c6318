/*
 * Builds complete HTML pages by appending to a string, without shared mutable state. A page starts
 * with head(), which leaves the body element open, and the render function that called it must
 * close what follows. Titles and player names pass through html_escape; numbers and fixed markup
 * are appended directly. The style sheet is placed inside the page, so a page needs no second
 * request.
 */
#include "server/page/page.h"

namespace scores {

namespace {

constexpr const char* k_style = R"(
:root { color-scheme: dark; --sea:#0b2a3f; --deep:#061a28; --foam:#e8f4f8; --brass:#d8b45a; --mute:#8fb3c6; }
* { box-sizing: border-box; }
body { margin:0; font:16px/1.4 system-ui, -apple-system, "Segoe UI", Roboto, sans-serif;
       background:linear-gradient(var(--sea), var(--deep)) fixed; color:var(--foam); }
header { padding:1.2rem 1rem .6rem; text-align:center; }
h1 { margin:0; font-size:1.6rem; letter-spacing:.04em; color:var(--brass); }
header p { margin:.3rem 0 0; color:var(--mute); }
main { max-width:40rem; margin:0 auto; padding:0 .6rem 2rem; }
a { color:var(--foam); }
.groups { display:grid; grid-template-columns:repeat(auto-fill, minmax(5.5rem, 1fr)); gap:.5rem; padding:0; list-style:none; }
.groups a { display:block; padding:.6rem .4rem; border-radius:.5rem; background:rgba(255,255,255,.07);
            text-align:center; text-decoration:none; }
.groups a:hover, .groups a:focus { background:rgba(216,180,90,.25); }
.groups b { display:block; font-size:1.1rem; }
.groups small { color:var(--mute); }
.groups .none { opacity:.45; }
table { width:100%; border-collapse:collapse; }
th { text-align:left; color:var(--mute); font-weight:600; font-size:.8rem; text-transform:uppercase; padding:.4rem; }
td { padding:.45rem .4rem; border-top:1px solid rgba(255,255,255,.08); }
td.pos { width:2.6rem; text-align:right; color:var(--mute); font-variant-numeric:tabular-nums; }
td.score { text-align:right; font-variant-numeric:tabular-nums; font-family:ui-monospace, monospace; }
tr.top1 td { color:var(--brass); font-weight:700; }
.badge { display:inline-flex; align-items:center; justify-content:center; min-width:2.4rem; height:1.5rem; padding:0 .35rem;
         border-radius:.75rem; font-size:.75rem; font-weight:700; background:#3b5566; color:var(--foam); white-space:nowrap; }
.badge.r1 { background:#4f6f52; } .badge.r2 { background:#5f7f3a; } .badge.r3 { background:#8a7a2f; }
.badge.r4 { background:#a0662a; } .badge.r5 { background:#a04a2a; } .badge.r6 { background:#8f2f3f; }
.badge.r7 { background:#6f2f6f; } .badge.r8 { background:#4a3a8f; } .badge.r9 { background:#2f5a9f; }
.badge.r10 { background:#1f7aa0; } .badge.r11 { background:linear-gradient(#f0d27a, #b88a2a); color:#1b1200; }
.empty { text-align:center; color:var(--mute); padding:2rem 0; }
nav { margin:.6rem 0 1rem; }
@media (max-width: 30rem) { td.rankcol, th.rankcol { width:3rem; } body { font-size:15px; } }
)";

std::string head(const std::string& title) {
  return "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
         "<title>" + html_escape(title) + "</title><style>" + k_style + "</style></head><body>";
}

}  // namespace

// Works byte by byte in one pass, so an ampersand it has just written is not escaped again: a<b
// becomes a&lt;b. Bytes of multi-byte UTF-8 characters never equal these ASCII characters and pass
// through unchanged. Both kinds of quote are replaced, so the result also fits inside a quoted
// attribute.
std::string html_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// The index in counts is the group number, and it is also the number in the link. Groups without
// scores stay in the list as links and are only dimmed.
std::string render_index(const std::array<int, k_groups>& counts) {
  std::string out = head("Brinewake high scores");
  out += "<header><h1>Brinewake high scores</h1><p>Every player belongs to one of 100 groups. Pick yours.</p></header><main>";
  out += "<ul class=\"groups\">";
  for (int g = 0; g < k_groups; ++g) {
    std::string n = std::to_string(g);
    out += "<li><a href=\"/group/" + n + "\"" + (counts[g] == 0 ? " class=\"none\"" : "") + "><b>" + n + "</b><small>";
    // Gives "no scores" for 0, "1 score" for 1 and "2 scores" for 2.
    out += counts[g] == 0 ? "no scores" : (std::to_string(counts[g]) + (counts[g] == 1 ? " score" : " scores"));
    out += "</small></a></li>";
  }
  out += "</ul></main></body></html>\n";
  return out;
}

// Entries must arrive sorted with the best first and already cut to the table's length: this
// function numbers the rows in the order given and neither sorts nor limits them.
std::string render_group(int grp, const std::vector<Entry>& entries) {
  std::string g = std::to_string(grp);
  std::string out = head("Brinewake high scores: group " + g);
  out += "<header><h1>Group " + g + "</h1><p>The best " + std::to_string(k_table_rows) + " of this group</p></header><main>";
  out += "<nav><a href=\"/\">&larr; All groups</a></nav>";
  if (entries.empty()) {
    out += "<p class=\"empty\">No scores in this group yet.</p>";
  } else {
    out += "<table><thead><tr><th>#</th><th>Name</th><th class=\"rankcol\">Rank</th><th style=\"text-align:right\">Score</th></tr></thead><tbody>";
    // Positions count rows, not distinct scores, so two entries with 5000 points at the top are
    // shown as 1 and 2, and only the first gets the top1 style.
    int pos = 1;
    for (const Entry& e : entries) {
      // The clamped value picks only the badge's class and star, so that the class stays within r0
      // to r11. The text shows the stored rank: 14 gets class r11, a star and the number 14, while
      // -2 gets class r0 and the number -2.
      int r = e.rank < 0 ? 0 : (e.rank > 11 ? 11 : e.rank);
      out += pos == 1 ? "<tr class=\"top1\">" : "<tr>";
      out += "<td class=\"pos\">" + std::to_string(pos) + "</td>";
      // An empty name would leave a blank cell, so a fixed word stands in for it.
      out += "<td>" + (e.name.empty() ? std::string("Unknown") : html_escape(e.name)) + "</td>";
      out += "<td class=\"rankcol\"><span class=\"badge r" + std::to_string(r) + "\" title=\"rank " + std::to_string(e.rank) +
             "\">" + std::string(r >= 11 ? "&#9733; " : "") + std::to_string(e.rank) + "</span></td>";
      out += "<td class=\"score\">" + std::to_string(e.score) + "</td></tr>";
      ++pos;
    }
    out += "</tbody></table>";
  }
  out += "</main></body></html>\n";
  return out;
}

std::string render_not_found() {
  return head("Not found") + "<header><h1>Not found</h1></header><main><nav><a href=\"/\">&larr; All groups</a></nav></main></body></html>\n";
}

}  // namespace scores
