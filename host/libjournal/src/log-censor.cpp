// Masks secrets before a text reaches the log. The scanners are hand-written
// rather than std::regex: messages can be long JSON dumps and the censor runs
// on every record.

#include "libjournal/journal-testing.h"
#include "libjournal/journal.h"

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr std::string_view kMask = "****";
// Shorter values are too common in ordinary text to be masked wherever they occur.
constexpr size_t kShortestLiteralSecret = 4;

struct Range {
	size_t begin;
	size_t end;
};

// Sorted, with overlapping ranges joined: each masked stretch becomes one mask.
std::vector<Range> merged(std::vector<Range> ranges)
{
	std::sort(ranges.begin(), ranges.end(), [](const Range &a, const Range &b) { return a.begin < b.begin; });
	std::vector<Range> out;
	for (const Range &range : ranges) {
		if (!out.empty() && range.begin < out.back().end)
			out.back().end = std::max(out.back().end, range.end);
		else
			out.push_back(range);
	}
	return out;
}

std::string applyMasks(std::string_view in, std::vector<Range> ranges)
{
	if (ranges.empty())
		return std::string(in);
	std::string out;
	out.reserve(in.size());
	size_t copied = 0;
	for (const Range &range : merged(std::move(ranges))) {
		out.append(in.substr(copied, range.begin - copied));
		out.append(kMask);
		copied = range.end;
	}
	out.append(in.substr(copied));
	return out;
}

bool isAlpha(char c)
{
	return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
	return c >= '0' && c <= '9';
}

bool isAlnum(char c)
{
	return isAlpha(c) || isDigit(c);
}

bool isUpper(char c)
{
	return c >= 'A' && c <= 'Z';
}

bool isLower(char c)
{
	return c >= 'a' && c <= 'z';
}

char toLower(char c)
{
	return isUpper(c) ? char(c - 'A' + 'a') : c;
}

bool isSpace(char c)
{
	return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isKeyChar(char c)
{
	return isAlnum(c) || c == '_' || c == '-' || c == '.';
}

std::string lowered(std::string_view text)
{
	std::string out(text);
	for (char &c : out)
		c = toLower(c);
	return out;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
	if (a.size() != b.size())
		return false;
	for (size_t i = 0; i < a.size(); ++i)
		if (toLower(a[i]) != toLower(b[i]))
			return false;
	return true;
}

// "X-Api-Key" -> x api key, "APIKey" -> api key, "access_token2" -> access token2.
std::vector<std::string> keyWords(std::string_view key)
{
	std::vector<std::string> words;
	std::string word;
	auto finish = [&] {
		if (!word.empty())
			words.push_back(lowered(word));
		word.clear();
	};
	for (size_t i = 0; i < key.size(); ++i) {
		char c = key[i];
		if (!isAlnum(c)) {
			finish();
			continue;
		}
		if (isUpper(c) && !word.empty()) {
			char previous = key[i - 1];
			bool nextIsLower = i + 1 < key.size() && isLower(key[i + 1]);
			if (isLower(previous) || isDigit(previous) || (isUpper(previous) && nextIsLower))
				finish();
		}
		word += c;
	}
	finish();
	return words;
}

bool endsWith(std::string_view text, std::string_view suffix)
{
	return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Words that name a secret wherever they stand, also as the end of a compound
// ("accesstoken", "clientsecret", "userpwd").
constexpr std::array kSecretEndings = {
	std::string_view("token"),         std::string_view("tokens"),     std::string_view("secret"),
	std::string_view("secrets"),       std::string_view("password"),   std::string_view("passwords"),
	std::string_view("passwd"),        std::string_view("passphrase"), std::string_view("pwd"),
	std::string_view("cookie"),        std::string_view("cookies"),    std::string_view("credential"),
	std::string_view("credentials"),   std::string_view("signature"),  std::string_view("sessionid"),
	std::string_view("authorization"), std::string_view("verifier"),   std::string_view("assertion"),
};

// Compounds ending in "key" that name one; "monkey" or "hotkey" do not.
constexpr std::array kKeyPrefixes = {
	std::string_view("stream"),  std::string_view("api"),     std::string_view("access"),
	std::string_view("secret"),  std::string_view("private"), std::string_view("app"),
	std::string_view("client"),  std::string_view("auth"),    std::string_view("license"),
	std::string_view("master"),  std::string_view("session"), std::string_view("sign"),
	std::string_view("signing"), std::string_view("push"),    std::string_view("publish"),
	std::string_view("crypt"),   std::string_view("enc"),     std::string_view("aes"),
	std::string_view("hmac"),    std::string_view("rtmp"),    std::string_view("encryption"),
};

bool isAuthorizationKey(std::string_view key)
{
	return equalsIgnoringCase(key, "authorization") || equalsIgnoringCase(key, "proxy-authorization");
}

bool isHeaderKey(std::string_view key)
{
	return isAuthorizationKey(key) || equalsIgnoringCase(key, "cookie") || equalsIgnoringCase(key, "set-cookie");
}

// ---- URLs -------------------------------------------------------------

bool isSchemeChar(char c)
{
	return isAlnum(c) || c == '+' || c == '-' || c == '.';
}

bool endsUrl(char c)
{
	return isSpace(c) || c == '"' || c == '\'' || c == '<' || c == '>' || c == '`';
}

bool endsAuthority(char c)
{
	return endsUrl(c) || c == '/' || c == '?' || c == '#';
}

// Inside a text a URL's path also ends at punctuation that follows it.
bool endsPathInText(char c)
{
	return endsUrl(c) || c == '?' || c == '#' || c == ',' || c == ')' || c == ']' || c == '}' || c == ';';
}

bool endsPathOfUrl(char c)
{
	return endsUrl(c) || c == '?' || c == '#';
}

bool isRtmpScheme(std::string_view scheme)
{
	for (std::string_view known : {"rtmp", "rtmps", "rtmpe", "rtmpt", "rtmpte", "rtmpts"})
		if (scheme == known)
			return true;
	return false;
}

struct Segment {
	size_t begin;
	size_t end;
};

std::vector<Segment> pathSegments(std::string_view in, size_t begin, size_t end)
{
	std::vector<Segment> segments;
	for (size_t i = begin; i < end;) {
		while (i < end && in[i] == '/')
			++i;
		const size_t start = i;
		while (i < end && in[i] != '/')
			++i;
		if (i > start)
			segments.push_back({start, i});
	}
	return segments;
}

// The secret parts of the URL whose authority starts at authorityStart: the
// password of its user info and its key path. Returns where its path ends.
//
// Any URL: the key is the last of at least two path segments of an RTMP
// address (rtmp://host/app/key). A stream server address: the key may be all
// that follows the application of an RTMP address (or of an address without
// scheme, as the engine writes them), and all of the path of any other.
size_t urlSecretRanges(std::string_view in, std::string_view scheme, size_t authorityStart, vto_url_kind_t kind,
		       bool inText, std::vector<Range> &out)
{
	size_t authorityEnd = authorityStart;
	while (authorityEnd < in.size() && !endsAuthority(in[authorityEnd]))
		++authorityEnd;
	const std::string_view authority = in.substr(authorityStart, authorityEnd - authorityStart);
	const size_t at = authority.rfind('@');
	if (at != std::string_view::npos) {
		const size_t colon = authority.substr(0, at).find(':');
		if (colon != std::string_view::npos && colon + 1 < at)
			out.push_back({authorityStart + colon + 1, authorityStart + at});
	}
	if (authorityEnd >= in.size() || in[authorityEnd] != '/')
		return authorityEnd;

	size_t pathEnd = authorityEnd;
	while (pathEnd < in.size() && !(inText ? endsPathInText(in[pathEnd]) : endsPathOfUrl(in[pathEnd])))
		++pathEnd;
	const std::vector<Segment> segments = pathSegments(in, authorityEnd, pathEnd);
	const bool rtmpLike = scheme.empty() || isRtmpScheme(scheme);
	if (kind == VTO_URL_STREAM_SERVER) {
		const size_t first = rtmpLike ? 1 : 0;
		if (segments.size() > first)
			out.push_back({segments[first].begin, segments.back().end});
	} else if (rtmpLike && !scheme.empty() && segments.size() >= 2) {
		out.push_back({segments.back().begin, segments.back().end});
	}
	// The path of another URL in a text may hold a URL of its own.
	return kind == VTO_URL_ANY && !rtmpLike ? authorityEnd : pathEnd;
}

// Where the scheme of the "://" at `separator` begins; npos when none does.
size_t schemeStartBefore(std::string_view in, size_t separator)
{
	size_t start = separator;
	while (start > 0 && isSchemeChar(in[start - 1]))
		--start;
	return start == separator ? std::string_view::npos : start;
}

std::string maskUrls(std::string_view in)
{
	std::vector<Range> ranges;
	size_t scanned = 0;
	size_t pos = 0;
	while ((pos = in.find("://", pos)) != std::string_view::npos) {
		const size_t schemeStart = schemeStartBefore(in, pos);
		if (schemeStart == std::string_view::npos || schemeStart < scanned) {
			pos += 3;
			continue;
		}
		const std::string scheme = lowered(in.substr(schemeStart, pos - schemeStart));
		scanned = urlSecretRanges(in, scheme, pos + 3, VTO_URL_ANY, true, ranges);
		pos = std::max(scanned, pos + 3);
	}
	return applyMasks(in, std::move(ranges));
}

// ---- Bearer tokens ----------------------------------------------------

bool isTokenChar(char c)
{
	return isAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '+' || c == '/' || c == '=';
}

std::string maskBearerTokens(std::string_view in)
{
	constexpr std::string_view word = "bearer";
	std::string out;
	out.reserve(in.size());
	size_t i = 0;
	while (i < in.size()) {
		const bool wordHere = i + word.size() < in.size() && (i == 0 || !isAlnum(in[i - 1])) &&
				      equalsIgnoringCase(in.substr(i, word.size()), word);
		if (wordHere) {
			size_t j = i + word.size();
			while (j < in.size() && (in[j] == ' ' || in[j] == '\t'))
				++j;
			size_t tokenEnd = j;
			while (tokenEnd < in.size() && isTokenChar(in[tokenEnd]))
				++tokenEnd;
			if (j > i + word.size() && tokenEnd > j) {
				out.append(in.substr(i, j - i));
				out.append(kMask);
				i = tokenEnd;
				continue;
			}
		}
		out += in[i++];
	}
	return out;
}

// ---- key=value, key: value, "key": "value" --------------------------------

struct Pair {
	std::string_view key;
	size_t afterKey = 0;
	size_t valueStart = 0;
	size_t valueEnd = 0;
	char separator = 0;
	bool quotedKey = false;
	bool quotedValue = false;
	// Blanks stand around the separator, as in prose or a listing.
	bool spaced = false;
};

// The quote that opens a string at i: ", ' or \" (JSON inside a JSON string).
std::string_view quoteAt(std::string_view in, size_t i)
{
	if (i < in.size() && (in[i] == '"' || in[i] == '\''))
		return in.substr(i, 1);
	if (i + 1 < in.size() && in[i] == '\\' && in[i + 1] == '"')
		return in.substr(i, 2);
	return {};
}

// Where the string opened by `quote` just before `start` closes (npos: never).
size_t closingQuote(std::string_view in, size_t start, std::string_view quote)
{
	if (quote.size() == 2)
		return in.find(quote, start);
	for (size_t i = start; i < in.size(); ++i) {
		if (in[i] == '\\')
			++i;
		else if (in[i] == quote[0])
			return i;
	}
	return std::string_view::npos;
}

bool endsBareValue(char c)
{
	return isSpace(c) || c == '&' || c == ';' || c == ',' || c == ')' || c == ']' || c == '}' || c == '[' ||
	       c == '{' || c == '"' || c == '\'';
}

// A key at i followed by a separator and a value.
bool matchPair(std::string_view in, size_t i, Pair &pair)
{
	size_t j = i;
	bool quotedKey = false;
	if (std::string_view quote = quoteAt(in, i); !quote.empty()) {
		const size_t start = i + quote.size();
		size_t end = start;
		while (end < in.size() && isKeyChar(in[end]))
			++end;
		if (end == start || in.substr(end, quote.size()) != quote)
			return false;
		pair.key = in.substr(start, end - start);
		j = end + quote.size();
		quotedKey = true;
	} else {
		if (!isKeyChar(in[i]) || (i > 0 && isKeyChar(in[i - 1])))
			return false;
		while (j < in.size() && isKeyChar(in[j]))
			++j;
		pair.key = in.substr(i, j - i);
	}
	pair.afterKey = j;

	while (j < in.size() && (in[j] == ' ' || in[j] == '\t'))
		++j;
	const bool spacedBefore = j > pair.afterKey;
	if (j >= in.size())
		return false;
	const char separator = in[j];
	if (separator == '=') {
		if (j + 1 < in.size() && in[j + 1] == '=')
			return false;
	} else if (separator == ':') {
		if (in.substr(j + 1, 2) == "//")
			return false;
	} else {
		return false;
	}
	pair.separator = separator;
	pair.quotedKey = quotedKey;
	++j;
	const size_t afterSeparator = j;
	while (j < in.size() && (in[j] == ' ' || in[j] == '\t'))
		++j;
	const bool spaced = j > afterSeparator;
	pair.spaced = spaced || spacedBefore;

	if (std::string_view quote = quoteAt(in, j); !quote.empty()) {
		pair.valueStart = j + quote.size();
		pair.quotedValue = true;
		const size_t close = closingQuote(in, pair.valueStart, quote);
		pair.valueEnd = close == std::string_view::npos ? in.size() : close;
		return true;
	}
	// "host:port" and "12:30" are not pairs; "key: value" and "key":value are.
	if (separator == ':' && !quotedKey && !spaced)
		return false;

	if (isAuthorizationKey(pair.key)) {
		// Keep the scheme word of "Basic xyz" but never the credential.
		size_t word = j;
		while (word < in.size() && isAlpha(in[word]))
			++word;
		if (word > j && word + 1 < in.size() && in[word] == ' ' && !isSpace(in[word + 1]))
			j = word + 1;
	}
	pair.valueStart = j;
	size_t end = j;
	if (separator == ':' && isHeaderKey(pair.key)) {
		while (end < in.size() && in[end] != '\n' && in[end] != '\r')
			++end;
	} else {
		while (end < in.size() && !endsBareValue(in[end]))
			++end;
	}
	pair.valueEnd = end;
	return true;
}

// OAuth's "code" and "state" are ordinary words in prose ("status code: 404",
// "record state: on"): they are secret as members of a query, a fragment or a
// form (code=...) and of JSON ("code": "..."). A bare number in JSON or
// between blanks ("code = 400") is a status or error code.
bool isOAuthWordKey(std::string_view key)
{
	return equalsIgnoringCase(key, "code") || equalsIgnoringCase(key, "state");
}

// "400", "-1", and "202." at the end of a sentence.
bool isBareNumber(std::string_view value)
{
	if (!value.empty() && value.front() == '-')
		value.remove_prefix(1);
	while (!value.empty() && (value.back() == '.' || value.back() == ':' || value.back() == '!'))
		value.remove_suffix(1);
	return !value.empty() && std::all_of(value.begin(), value.end(), isDigit);
}

bool isSecretPair(std::string_view in, const Pair &pair)
{
	if (vto_log_is_sensitive_key(pair.key))
		return true;
	if (!isOAuthWordKey(pair.key) || !(pair.separator == '=' || pair.quotedKey))
		return false;
	if (pair.quotedValue || !(pair.quotedKey || pair.spaced))
		return true;
	return !isBareNumber(in.substr(pair.valueStart, pair.valueEnd - pair.valueStart));
}

std::vector<Range> pairSecretRanges(std::string_view in)
{
	std::vector<Range> ranges;
	size_t i = 0;
	while (i < in.size()) {
		Pair pair;
		if (!matchPair(in, i, pair)) {
			++i;
			continue;
		}
		if (pair.valueEnd > pair.valueStart && isSecretPair(in, pair)) {
			ranges.push_back({pair.valueStart, pair.valueEnd});
			i = pair.valueEnd;
		} else {
			// The value may hold pairs of its own (url=https://h/?token=x).
			i = pair.afterKey;
		}
	}
	return ranges;
}

std::string maskPairs(std::string_view in)
{
	return applyMasks(in, pairSecretRanges(in));
}

// ---- values the studio holds as secret ------------------------------------

class LiteralSecrets {
public:
	static LiteralSecrets &instance()
	{
		// Never destroyed: records logged at exit still get masked.
		static LiteralSecrets *secrets = new LiteralSecrets;
		return *secrets;
	}

	void add(std::string_view value)
	{
		if (value.size() < kShortestLiteralSecret || value.find_first_not_of('*') == std::string_view::npos)
			return;
		std::lock_guard lock(mutex_);
		if (std::find(values_->begin(), values_->end(), value) != values_->end())
			return;
		auto next = std::make_shared<std::vector<std::string>>(*values_);
		next->emplace_back(value);
		// The longest first, so that a secret holding another is masked whole.
		std::stable_sort(next->begin(), next->end(),
				 [](const std::string &a, const std::string &b) { return a.size() > b.size(); });
		values_ = std::move(next);
	}

	void clear()
	{
		std::lock_guard lock(mutex_);
		values_ = std::make_shared<const std::vector<std::string>>();
	}

	// Readers take a snapshot and scan without the lock.
	std::shared_ptr<const std::vector<std::string>> snapshot()
	{
		std::lock_guard lock(mutex_);
		return values_;
	}

private:
	std::mutex mutex_;
	std::shared_ptr<const std::vector<std::string>> values_ = std::make_shared<const std::vector<std::string>>();
};

std::string maskLiterals(std::string_view in)
{
	const auto values = LiteralSecrets::instance().snapshot();
	std::string text(in);
	for (const std::string &value : *values) {
		size_t pos = 0;
		while ((pos = text.find(value, pos)) != std::string::npos) {
			text.replace(pos, value.size(), kMask);
			pos += kMask.size();
		}
	}
	return text;
}

// The secret ranges of one URL or address given alone.
std::vector<Range> singleUrlRanges(std::string_view url, vto_url_kind_t kind)
{
	std::vector<Range> ranges;
	const size_t separator = url.find("://");
	const size_t schemeStart =
		separator == std::string_view::npos ? std::string_view::npos : schemeStartBefore(url, separator);
	if (schemeStart == 0) {
		urlSecretRanges(url, lowered(url.substr(0, separator)), separator + 3, kind, false, ranges);
	} else if (separator == std::string_view::npos && kind == VTO_URL_STREAM_SERVER) {
		urlSecretRanges(url, {}, 0, kind, false, ranges);
	}
	const std::vector<Range> pairs = pairSecretRanges(url);
	ranges.insert(ranges.end(), pairs.begin(), pairs.end());
	return ranges;
}

} // namespace

bool vto_log_is_sensitive_key(std::string_view key)
{
	// Field names of our own records that end in "key" but hold no secret.
	for (std::string_view plain : {std::string_view("blacklistKey")})
		if (equalsIgnoringCase(key, plain))
			return false;
	// The gateway's signing values: msgpad is no secret alone, but with md it
	// lets a signed request be replayed.
	for (std::string_view signing : {std::string_view("msgpad"), std::string_view("md"), std::string_view("sign")})
		if (equalsIgnoringCase(key, signing))
			return true;
	const std::vector<std::string> words = keyWords(key);
	for (size_t i = 0; i < words.size(); ++i) {
		std::string_view word = words[i];
		while (!word.empty() && isDigit(word.back()))
			word.remove_suffix(1);
		const bool last = i + 1 == words.size();
		for (std::string_view ending : kSecretEndings)
			if (endsWith(word, ending))
				return true;
		if (word == "auth" || word == "streamid")
			return true;
		if (last && (word == "key" || word == "keys" || word == "sig"))
			return true;
		if (endsWith(word, "key")) {
			const std::string_view prefix = word.substr(0, word.size() - 3);
			for (std::string_view known : kKeyPrefixes)
				if (prefix == known)
					return true;
		}
		if (word == "session" && !last && words[i + 1] == "id")
			return true;
	}
	return false;
}

std::string vto_log_censor(std::string_view text)
{
	return maskPairs(maskBearerTokens(maskUrls(maskLiterals(text))));
}

std::string vto_log_mask_url(std::string_view url, vto_url_kind_t kind)
{
	return applyMasks(url, singleUrlRanges(url, kind));
}

std::vector<std::string> vto_log_url_secrets(std::string_view url, vto_url_kind_t kind)
{
	std::vector<std::string> secrets;
	for (const Range &range : merged(singleUrlRanges(url, kind)))
		secrets.emplace_back(url.substr(range.begin, range.end - range.begin));
	return secrets;
}

void vto_log_add_secret(std::string_view value)
{
	LiteralSecrets::instance().add(value);
}

void vto_log_add_url_secrets(std::string_view url, vto_url_kind_t kind)
{
	for (const std::string &secret : vto_log_url_secrets(url, kind))
		LiteralSecrets::instance().add(secret);
}

void vto_log_clear_secrets_for_testing()
{
	LiteralSecrets::instance().clear();
}
