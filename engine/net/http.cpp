/*
 * Checks and encodes form posts, passes them to a backend and carries each reply to the handle
 * that waits for it. A request lives in a slot shared by the Http map and its PendingReply, so
 * either side can go first. pump() polls the backend, whose callback fills the slot and drops it
 * from the map; a waiting routine is then found ready through the slot's done flag. Cancelling
 * from the handle goes through Http to the backend, and a slot that is done stays as it is.
 */
#include "engine/net/http.h"

#include <algorithm>
#include <cctype>

#include "engine/core/world.h"

namespace engine::net {

namespace {

bool unreserved(unsigned char c) {
  return std::isalnum(c) != 0 || c == '-' || c == '.' || c == '_' || c == '~';
}

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char above 127 may have.
std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

}  // namespace

std::string percent_encode(std::string_view text) {
  static constexpr char k_hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (unsigned char c : text) {
    if (unreserved(c)) {
      out += static_cast<char>(c);
    } else {
      // The high four bits come first: a space, 0x20, becomes %20, and the UTF-8 bytes C3 A9
      // become %C3%A9.
      out += '%';
      out += k_hex[c >> 4];
      out += k_hex[c & 15];
    }
  }
  return out;
}

std::string encode_form(const Form& fields) {
  std::string out;
  for (const FormField& f : fields) {
    // Every field writes at least its '=', so empty text marks the first field only. Two fields
    // give limit=100&grp=7; an '&' or '=' inside a value is escaped and cannot split it.
    if (!out.empty()) out += '&';
    out += percent_encode(f.name);
    out += '=';
    out += percent_encode(f.value);
  }
  return out;
}

bool is_loopback_host(std::string_view host) {
  std::string h = lower(host);
  if (h == "localhost" || h == "[::1]" || h == "::1") return true;
  // 127.0.0.0/8 written as four decimal parts.
  if (h.rfind("127.", 0) != 0) return false;
  int parts = 0;
  std::size_t start = 0;
  // The bound includes h.size() so that a trailing dot yields one more, empty part, which is
  // refused.
  while (start <= h.size()) {
    std::size_t dot = h.find('.', start);
    std::string_view part = std::string_view(h).substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    if (!all_digits(part) || part.size() > 3 || std::stoi(std::string(part)) > 255) return false;
    ++parts;
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return parts == 4;
}

std::string check_url(std::string_view url) {
  std::size_t colon = url.find("://");
  if (colon == std::string_view::npos) return "not an http or https address";
  std::string scheme = lower(url.substr(0, colon));
  if (scheme != "http" && scheme != "https") return "not an http or https address";
  std::string_view rest = url.substr(colon + 3);
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (authority.find('@') != std::string_view::npos) return "an address with a user name is not used";
  std::string_view host = authority;
  // Brackets are handled first because the colons inside an IPv6 address would read as a port. For
  // [::1]:8080 the host kept is [::1], brackets included, a form is_loopback_host accepts.
  if (!host.empty() && host.front() == '[') {
    std::size_t close = host.find(']');
    if (close == std::string_view::npos) return "the address has no host";
    std::string_view after = host.substr(close + 1);
    if (!after.empty() && (after.front() != ':' || !all_digits(after.substr(1)))) return "the address's port is not a number";
    host = host.substr(0, close + 1);
  } else if (std::size_t p = host.find(':'); p != std::string_view::npos) {
    if (!all_digits(host.substr(p + 1))) return "the address's port is not a number";
    host = host.substr(0, p);
  }
  if (host.empty() || host == "[]") return "the address has no host";
  if (scheme == "http" && !is_loopback_host(host)) return "plain http is only used for loopback addresses; use https";
  return {};
}

// --- PendingReply ---

PendingReply& PendingReply::operator=(PendingReply&& o) noexcept {
  if (this != &o) {
    // The request this handle held is cancelled before its slot is replaced, since nobody could
    // read its reply afterwards.
    cancel();
    slot_ = std::move(o.slot_);
  }
  return *this;
}

PendingReply::~PendingReply() { cancel(); }

const Reply& PendingReply::reply() const {
  static const Reply k_none{.error = "no request"};
  return slot_ ? slot_->reply : k_none;
}

void PendingReply::cancel() {
  // A finished reply is left untouched, which lets the destructor call this unconditionally.
  if (!slot_ || slot_->done) return;
  if (slot_->owner != nullptr) slot_->owner->cancel(slot_->id);
  slot_->done = true;
  slot_->reply = Reply{.error = "cancelled"};
}

void PendingReply::await_suspend(Routine::Handle h) const noexcept {
  auto& p = h.promise();
  // The routine is resumed by testing the slot, not by a callback. The raw pointer is non-null
  // because await_ready() already returns true for an empty handle.
  p.wait = Routine::promise_type::Wait::Ready;
  p.ready = [](void* ctx) { return static_cast<detail::Slot*>(ctx)->done; };
  p.ready_ctx = slot_.get();
}

Reply PendingReply::await_resume() {
  if (!slot_) return Reply{.error = "no request"};
  // Moves the reply out, so it can be awaited for its content once.
  return std::move(slot_->reply);
}

// --- Http ---

Http::Http(std::unique_ptr<HttpBackend> backend) : backend_(std::move(backend)), backend_name_(backend_->name()) {}

Http::~Http() {
  // Handles may outlive this object; marking their slots done and ownerless keeps them from
  // calling back into it.
  for (auto& [id, slot] : slots_) {
    backend_->cancel(id);
    slot->owner = nullptr;
    slot->done = true;
    slot->reply = Reply{.error = "cancelled"};
  }
}

PendingReply Http::post_form(std::string url, const Form& fields, const RequestDesc& limits) {
  auto slot = std::make_shared<detail::Slot>();
  if (std::string why = check_url(url); !why.empty()) {
    // No id or owner is set and the backend never hears of it, so the handle is ready at once and
    // cancelling it does nothing.
    slot->done = true;
    slot->reply.error = "address refused: " + why;
    return PendingReply(std::move(slot));
  }
  slot->id = next_id_++;
  slot->owner = this;
  // Entered before the backend starts, so the id can already be found when a reply is reported.
  slots_.emplace(slot->id, slot);
  backend_->start(slot->id, Request{.url = std::move(url),
                                    .content_type = "application/x-www-form-urlencoded",
                                    .body = encode_form(fields),
                                    .limits = limits});
  return PendingReply(std::move(slot));
}

void Http::cancel(RequestId id) {
  auto it = slots_.find(id);
  if (it == slots_.end()) return;
  backend_->cancel(id);
  // Erasing drops only the map's share; PendingReply::cancel still holds the slot and writes the
  // final reply.
  it->second->owner = nullptr;
  slots_.erase(it);
}

void Http::finished(void* ctx, RequestId id, Reply&& reply) {
  auto* self = static_cast<Http*>(ctx);
  auto it = self->slots_.find(id);
  if (it == self->slots_.end()) return;  // cancelled meanwhile
  it->second->reply = std::move(reply);
  it->second->done = true;
  it->second->owner = nullptr;
  self->slots_.erase(it);
}

void Http::pump() {
  if (slots_.empty()) return;
  backend_->poll(&Http::finished, this);
}

Http* http(World& world) { return world.system<Http>(); }

}  // namespace engine::net
