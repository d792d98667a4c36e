#include "chat-overlay-source.h"
#include "chat-overlay-theme.h"

#include <libobs-vto/private-data.h>
#include <libobs-vto/property-kinds.h>
#include <libobs-vto/text-motion-kinds.h>
#include <libobs-vto/theme-fonts.h>

#include <obs-module.h>
#include <obs.hpp>
#include <util/platform.h>

#include <QColor>
#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <QThread>

#include <atomic>
#include <cmath>
#include <deque>
#include <mutex>

namespace {

constexpr auto k_icon_chat = static_cast<obs_icon_type>(0x38AF0012);
constexpr long long k_min_width = 150, k_max_width = 1024, k_min_height = 70, k_max_height = 768;
constexpr size_t k_kept_lines = 50;
// A new line's entry motion, and with the disappear effect on how long a
// line stays before it fades out.
constexpr uint64_t k_motion_ns = 600'000'000ULL;
constexpr uint64_t k_stay_ns = 10'000'000'000ULL;
constexpr uint64_t k_fade_ns = 1'000'000'000ULL;
constexpr uint64_t k_never = ~0ULL;

struct ChatLine {
	QString platform; // as the display row names it ("Twitch", "ZORP_<service>")
	QString nickname;
	QString message;
	int role = 0;         // 0 viewer, 1 manager, 2 subscriber
	int level = 0;        // the viewer's level where the platform has one
	QString userId;       // the viewer's id where the platform gives one
	uint64_t arrived = 0; // 0: no motion, no fade (the sample)
	unsigned seed = 0;    // the random style's direction
};

// The properties' preview shows these while no channel is live, so the
// overlay can be placed and styled; no output ever shows them.
const ChatLine k_sample[] = {
	{QStringLiteral("Twitch"), QStringLiteral("Mira"), QStringLiteral("Hello everyone!"), 0, 12,
	 QStringLiteral("mira_01")},
	{QStringLiteral("YouTube"), QStringLiteral("Jun"), QStringLiteral("Great sound!"), 2, 30,
	 QStringLiteral("jun")},
	{QStringLiteral("Facebook"), QStringLiteral("Host"), QStringLiteral("Welcome in"), 1, 0, QString()},
	{QStringLiteral("TORVU TV"), QStringLiteral("Dana"), QStringLiteral("Hi from Seoul"), 0, 5,
	 QStringLiteral("dana.k")},
};

uint64_t now_ns()
{
	return os_gettime_ns();
}

QColor unpacked(long long value, int alphaPercent = 100)
{
	const auto v = static_cast<unsigned long long>(value);
	return QColor(int(v & 0xff), int((v >> 8) & 0xff), int((v >> 16) & 0xff),
		      qBound(0, alphaPercent, 100) * 255 / 100);
}

// A nickname keeps its colour from line to line.
QColor nick_colour(const QString &nick)
{
	return QColor::fromHsv(int(qHash(nick) % 360), 150, 255);
}

QColor platform_colour(const QString &platform)
{
	const QString p = platform.toLower();
	if (p.contains(QLatin1String("twitch")))
		return QColor(0x91, 0x46, 0xff);
	if (p.contains(QLatin1String("youtube")))
		return QColor(0xff, 0x00, 0x33);
	if (p.contains(QLatin1String("facebook")))
		return QColor(0x18, 0x77, 0xf2);
	return QColor(0x2a, 0xb0, 0x6f);
}

// The two preset line backgrounds of the background row: each viewer's
// lines keep one colour of the set.
const QRgb k_pastel[] = {0xffd1dc, 0xffe5b4, 0xfff5ba, 0xc1f0c1, 0xbfe3ff, 0xe0ccff};
const QRgb k_vivid[] = {0xff4d6d, 0xff9f1c, 0xffd60a, 0x2ec4b6, 0x3a86ff, 0x8338ec};

struct Style {
	QFont font;
	QColor nick, manager, subscriber, message, outline, lineBack, boxBack;
	int outlineSize = 0;
	bool singleNick = false, lineBackOn = false, boxBackOn = false, wrap = false, left = true;
	bool platformIcon = true, levelIcon = false, idIcon = false;
	int lineStyle = -1; // -1 one colour, 0 pastel, 1 vivid
	int lineAlpha = 100;
	QStringList platforms; // whose chat is shown; empty: every platform's
	double opacity = 1.0;
	int motion = -1; // 0 shaking, 1 random, 2 wave; -1 off
	bool fade = false;
};

Style style_of(obs_data_t *settings)
{
	Style st;
	OBSDataAutoRelease font = obs_data_get_obj(settings, "Chat.Font");
	OBSDataAutoRelease text = obs_data_get_obj(settings, "Chat.Text.Color");
	OBSDataAutoRelease bk = obs_data_get_obj(settings, "Chat.Bk.Color");
	OBSDataAutoRelease display = obs_data_get_obj(settings, "Chat.Display");
	OBSDataAutoRelease options = obs_data_get_obj(settings, "Chat.Options");
	OBSDataAutoRelease motion = obs_data_get_obj(settings, "Chat.Motion");
	st.font = QFont(QString::fromUtf8(vto_theme_font_family(obs_data_get_string(font, "chatFontFamily"))));
	st.font.setPixelSize(qBound(6, int(obs_data_get_int(font, "chatFontSize")), 72) * 4 / 3);
	const QString fontStyle = QString::fromUtf8(obs_data_get_string(font, "chatFontStyle")).toLower();
	st.font.setBold(fontStyle.contains(QLatin1String("bold")));
	st.font.setItalic(fontStyle.contains(QLatin1String("italic")));
	if (obs_data_get_bool(font, "isEnableChatFontOutlineColor")) {
		st.outlineSize = int(qBound(0LL, obs_data_get_int(font, "chatFontOutlineSize"), 4LL));
		st.outline = unpacked(obs_data_get_int(font, "chatFontOutlineColor"));
	}
	st.singleNick = obs_data_get_bool(text, "isCheckNickTextSingleColor");
	st.nick = unpacked(obs_data_get_int(text, "nickTextDefaultColor"));
	st.manager = unpacked(obs_data_get_int(text, "mgrNickTextColor"));
	st.subscriber = unpacked(obs_data_get_int(text, "subcribeTextColor"));
	st.message = unpacked(obs_data_get_int(text, "messageTextColor"));
	st.lineStyle = int(obs_data_get_int(bk, "chatSingleColorStyle"));
	if (st.lineStyle != 0 && st.lineStyle != 1)
		st.lineStyle = -1;
	st.lineAlpha = int(obs_data_get_int(bk, "chatSingleBkAlpha"));
	st.lineBackOn = obs_data_get_bool(bk, "isCheckChatSingleBkColor");
	st.lineBack = unpacked(obs_data_get_int(bk, "chatSingleBkColor"), st.lineAlpha);
	st.boxBackOn = obs_data_get_bool(bk, "isCheckChatTotalBkColor");
	st.boxBack = unpacked(obs_data_get_int(bk, "chatTotalBkColor"), int(obs_data_get_int(bk, "chatTotalBkAlpha")));
	st.opacity = qBound(0LL, obs_data_get_int(bk, "chatWindowAlpha"), 100LL) / 100.0;
	st.platformIcon = obs_data_get_bool(display, "isCheckPlatformIcon");
	st.levelIcon = obs_data_get_bool(display, "isCheckLevelIcon");
	st.idIcon = obs_data_get_bool(display, "isCheckIdIcon");
	st.platforms = QString::fromUtf8(obs_data_get_string(display, "selectPlatformList"))
			       .split(QLatin1Char(';'), Qt::SkipEmptyParts);
	st.wrap = obs_data_get_bool(options, "isCheckChatWrap");
	st.left = obs_data_get_bool(options, "isCheckLeftChatAlign");
	st.fade = obs_data_get_bool(options, "isCheckChatDisapperEffect");
	const long long style = obs_data_get_int(motion, "chatMotionStyle");
	if (obs_data_get_bool(motion, "isCheckChatMotion") && style >= 0 && style <= 2)
		st.motion = int(style);
	return st;
}

bool shown_by(const Style &st, const ChatLine &line)
{
	return st.platforms.isEmpty() || st.platforms.contains(line.platform, Qt::CaseInsensitive);
}

QColor line_background(const Style &st, const ChatLine &line)
{
	if (st.lineStyle < 0)
		return st.lineBack;
	const QRgb *set = st.lineStyle == 0 ? k_pastel : k_vivid;
	QColor colour(set[qHash(line.nickname) % std::size(k_pastel)]);
	colour.setAlpha(qBound(0, st.lineAlpha, 100) * 255 / 100);
	return colour;
}

// Words laid into lines no wider than width; a word longer than a whole
// line is cut into pieces that fit.
QStringList wrapped(const QString &text, const QFontMetrics &metrics, int width, int firstIndent)
{
	QStringList out;
	QString line;
	int indent = firstIndent;
	const auto fits = [&](const QString &t) { return metrics.horizontalAdvance(t) + indent <= width; };
	for (QString word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
		const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
		if (fits(candidate)) {
			line = candidate;
			continue;
		}
		if (!line.isEmpty() || (indent > 0 && metrics.horizontalAdvance(word) <= width)) {
			// The word starts the next row (the first row may hold only the head).
			out << line;
			line.clear();
			indent = 0;
			if (fits(word)) {
				line = word;
				continue;
			}
		}
		while (!fits(word)) {
			qsizetype n = 1;
			while (n < word.size() && fits(word.left(n + 1)))
				++n;
			if (n < word.size() && word.at(n - 1).isHighSurrogate())
				++n;
			out << word.left(n);
			word = word.mid(n);
			indent = 0;
		}
		line = word;
	}
	if (!line.isEmpty() || out.isEmpty())
		out << line;
	return out;
}

void draw_text(QPainter &painter, const QPointF &at, const QString &text, const QFont &font, const QColor &colour,
	       const Style &st)
{
	QPainterPath path;
	path.addText(at, font, text);
	if (st.outlineSize > 0)
		painter.strokePath(path,
				   QPen(st.outline, st.outlineSize * 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
	painter.fillPath(path, colour);
}

// Where a line is drawn while it enters, and how opaque while it leaves;
// false once it has gone.
struct Pose {
	QPointF offset;
	double alpha = 1.0;
};

bool pose_of(const ChatLine &line, const Style &st, uint64_t now, Pose &pose, uint64_t &nextChange)
{
	if (!line.arrived)
		return true;
	const uint64_t age = now > line.arrived ? now - line.arrived : 0;
	if (st.fade) {
		if (age >= k_stay_ns + k_fade_ns)
			return false;
		if (age >= k_stay_ns) {
			pose.alpha = 1.0 - double(age - k_stay_ns) / double(k_fade_ns);
			nextChange = now;
		} else {
			nextChange = std::min(nextChange, line.arrived + k_stay_ns);
		}
	}
	if (st.motion < 0 || age >= k_motion_ns)
		return true;
	nextChange = now;
	const double t = double(age) / double(k_motion_ns); // 0 → 1
	const double left = 1.0 - t;
	switch (st.motion) {
	case 0: // a shake that settles
		pose.offset = QPointF(8.0 * std::sin(t * 6.0 * 2.0 * M_PI) * left, 0);
		break;
	case 1: { // in from a side of its own
		static const QPointF sides[] = {{-60, 0}, {60, 0}, {0, 40}, {-45, 30}, {45, 30}};
		pose.offset = sides[line.seed % std::size(sides)] * (left * left);
		break;
	}
	default: // a wave that rises and settles
		pose.offset = QPointF(0, -14.0 * std::sin(t * 2.0 * M_PI) * left);
		break;
	}
	return true;
}

QImage paint(int width, int height, const Style &st, const std::vector<ChatLine> &lines, uint64_t now,
	     uint64_t &nextChange)
{
	QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
	image.fill(Qt::transparent);
	QPainter painter(&image);
	painter.setRenderHint(QPainter::Antialiasing);
	painter.setRenderHint(QPainter::TextAntialiasing);
	painter.setOpacity(st.opacity);
	if (st.boxBackOn)
		painter.fillRect(image.rect(), st.boxBack);

	const int pad = 10, gap = 6;
	QFont nickFont = st.font;
	nickFont.setBold(true);
	QFont badgeFont = st.font;
	badgeFont.setBold(true);
	badgeFont.setPixelSize(qMax(6, st.font.pixelSize() * 2 / 3));
	const QFontMetrics metrics(st.font), nickMetrics(nickFont), badgeMetrics(badgeFont);
	const int lineHeight = qMax(metrics.height(), nickMetrics.height());
	const int icon = st.platformIcon ? lineHeight * 3 / 4 : 0;
	const int inner = width - 2 * pad - 2 * st.outlineSize - 8;

	// Newest at the bottom; older lines climb until the box is full.
	int bottom = height - pad;
	for (auto it = lines.rbegin(); it != lines.rend() && bottom > 0; ++it) {
		const ChatLine &line = *it;
		if (!shown_by(st, line))
			continue;
		Pose pose;
		if (!pose_of(line, st, now, pose, nextChange))
			continue;
		painter.save();
		painter.translate(pose.offset);
		painter.setOpacity(st.opacity * pose.alpha);
		const QString badge =
			st.levelIcon && line.level > 0 ? QStringLiteral("Lv %1").arg(line.level) : QString();
		const int badgeWidth = badge.isEmpty() ? 0 : badgeMetrics.horizontalAdvance(badge) + 10;
		const QString id =
			st.idIcon && !line.userId.isEmpty() ? QStringLiteral("(%1)").arg(line.userId) : QString();
		const QString nick = line.nickname + QLatin1Char(' ');
		const QString idText = id.isEmpty() ? QString() : id + QLatin1Char(' ');
		const int head = (icon ? icon + 6 : 0) + (badgeWidth ? badgeWidth + 4 : 0) +
				 nickMetrics.horizontalAdvance(nick) + metrics.horizontalAdvance(idText);
		QStringList rows =
			st.wrap ? wrapped(line.message, metrics, inner, head)
				: QStringList{metrics.elidedText(line.message, Qt::ElideRight, qMax(0, inner - head))};
		const int blockHeight = int(rows.size()) * lineHeight + 8;
		const int top = bottom - blockHeight;
		const int firstWidth = head + metrics.horizontalAdvance(rows.first());
		int blockWidth = firstWidth;
		for (const QString &row : rows)
			blockWidth = qMax(blockWidth, metrics.horizontalAdvance(row));
		blockWidth = qMin(blockWidth + 8 + 2 * st.outlineSize, width - 2 * pad);
		const int x = st.left ? pad : width - pad - blockWidth;
		if (st.lineBackOn) {
			painter.setPen(Qt::NoPen);
			painter.setBrush(line_background(st, line));
			painter.drawRoundedRect(QRect(x, top, blockWidth, blockHeight), 8, 8);
		}
		int cx = x + 4 + st.outlineSize;
		const int baseline = top + 4 + metrics.ascent();
		if (icon) {
			painter.setPen(Qt::NoPen);
			painter.setBrush(platform_colour(line.platform));
			painter.drawEllipse(QRect(cx, top + 4 + (lineHeight - icon) / 2, icon, icon));
			cx += icon + 6;
		}
		QColor nickColour = st.singleNick ? st.nick : nick_colour(line.nickname);
		if (line.role == 1)
			nickColour = st.manager;
		else if (line.role == 2)
			nickColour = st.subscriber;
		if (badgeWidth) {
			const int h = badgeMetrics.height() + 2;
			const QRect pill(cx, top + 4 + (lineHeight - h) / 2, badgeWidth, h);
			painter.setPen(Qt::NoPen);
			painter.setBrush(nickColour);
			painter.drawRoundedRect(pill, h / 2.0, h / 2.0);
			painter.setFont(badgeFont);
			painter.setPen(QColor(0x1e, 0x1e, 0x1f));
			painter.drawText(pill, Qt::AlignCenter, badge);
			cx += badgeWidth + 4;
		}
		draw_text(painter, QPointF(cx, baseline), nick, nickFont, nickColour, st);
		cx += nickMetrics.horizontalAdvance(nick);
		if (!idText.isEmpty()) {
			QColor idColour = nickColour;
			idColour.setAlpha(idColour.alpha() * 3 / 4);
			draw_text(painter, QPointF(cx, baseline), idText, st.font, idColour, st);
			cx += metrics.horizontalAdvance(idText);
		}
		for (int i = 0; i < rows.size(); ++i)
			draw_text(painter, QPointF(i == 0 ? cx : x + 4 + st.outlineSize, baseline + i * lineHeight),
				  rows.at(i), st.font, st.message, st);
		painter.restore();
		bottom = top - gap;
	}
	return image;
}

struct ChatOverlay {
	obs_source_t *source = nullptr;
	std::mutex mutex;
	// Taken from the settings on the UI thread; draws never read the
	// settings, which the page edits there.
	Style style;
	bool styled = false;
	std::deque<ChatLine> lines;
	bool live = false;
	int width = 330;
	int height = 610;
	// What outputs show (the live chat only), and what the properties'
	// preview and the sizing window show (the sample while nothing is live).
	QImage image, preview;
	bool dirty = false, previewDirty = false;
	uint64_t nextChange = k_never; // when the drawing must be made again
	uint64_t frozenNow = 0;        // tests hold the clock here; 0: the real one
	unsigned nextSeed = 1;
	// Draws run on the caller's thread and the engine's tick: the picture
	// of a later-started draw is never replaced by an earlier one's.
	uint64_t drawsStarted = 0, drawShown = 0;
	std::atomic<bool> syncQueued{false};
	gs_texture_t *texture = nullptr, *previewTexture = nullptr; // graphics thread only
};

uint64_t now_of(const ChatOverlay *s)
{
	return s->frozenNow ? s->frozenNow : now_ns();
}

// Draws what the overlay shows now; a frame without a Qt application (no
// fonts to draw with) stays blank.
void redraw(ChatOverlay *s)
{
	if (!QGuiApplication::instance())
		return;
	std::vector<ChatLine> lines;
	int width, height;
	Style st;
	uint64_t now, seq;
	bool live;
	{
		std::lock_guard lock(s->mutex);
		if (!s->styled)
			return;
		seq = ++s->drawsStarted;
		now = now_of(s);
		width = s->width;
		height = s->height;
		live = s->live;
		lines.assign(s->lines.begin(), s->lines.end());
		st = s->style;
	}
	uint64_t nextChange = k_never;
	QImage image = paint(width, height, st, lines, now, nextChange);
	QImage preview = live ? image
			      : paint(width, height, st,
				      std::vector<ChatLine>(std::begin(k_sample), std::end(k_sample)), now, nextChange);
	std::lock_guard lock(s->mutex);
	if (seq < s->drawShown)
		return;
	s->drawShown = seq;
	s->image = std::move(image);
	s->preview = std::move(preview);
	s->dirty = s->previewDirty = true;
	s->nextChange = nextChange;
}

// The box size the page and the preview keep in the settings.
QSize size_of(obs_data_t *settings)
{
	return QSize(int(qBound(k_min_width, obs_data_get_int(settings, "chatWidth"), k_max_width)),
		     int(qBound(k_min_height, obs_data_get_int(settings, "chatHeight"), k_max_height)));
}

// A theme picked (on the page, or in settings handed to the source) brings
// all of its rows; a loaded collection keeps the rows it was saved with.
// Writes settings: only where the page does, on the UI thread, or before
// the source is shared.
void take_theme(obs_data_t *settings)
{
	const int theme = int(obs_data_get_int(settings, "Chat.Template.List"));
	if (theme != obs_data_get_int(settings, "chatAppliedTemplate") && apply_chat_theme(settings, theme, false))
		obs_data_set_int(settings, "chatAppliedTemplate", theme);
}

// The main window resizes an open sizing window of the overlay on this.
void notify_resized(obs_source_t *source)
{
	calldata_t cd = {};
	calldata_set_ptr(&cd, "source", source);
	calldata_set_int(&cd, "message", 13);
	calldata_set_int(&cd, "sub_code", 4);
	signal_handler_signal(obs_get_signal_handler(), "source_notify", &cd);
	calldata_free(&cd);
}

void take_settings(ChatOverlay *s, obs_data_t *settings, bool created)
{
	take_theme(settings);
	const Style st = style_of(settings);
	const QSize size = size_of(settings);
	bool resized;
	{
		std::lock_guard lock(s->mutex);
		s->style = st;
		s->styled = true;
		resized = size != QSize(s->width, s->height);
		s->width = size.width();
		s->height = size.height();
	}
	redraw(s);
	if (resized && !created)
		notify_resized(s->source);
}

bool on_ui_thread()
{
	QCoreApplication *app = QCoreApplication::instance();
	return !app || QThread::currentThread() == app->thread();
}

// libobs hands a video source its new settings on the video thread, while
// the page may be editing them on the UI thread: they are read there.
void update_settings(ChatOverlay *s, obs_data_t *settings)
{
	if (on_ui_thread()) {
		take_settings(s, settings, false);
		return;
	}
	if (s->syncQueued.exchange(true))
		return;
	OBSWeakSourceAutoRelease weak = obs_source_get_weak_source(s->source);
	QMetaObject::invokeMethod(
		QCoreApplication::instance(),
		[held = OBSWeakSource(weak.Get())] {
			OBSSourceAutoRelease source = obs_weak_source_get_source(held);
			auto *overlay = source ? static_cast<ChatOverlay *>(obs_obj_get_data(source)) : nullptr;
			if (!overlay)
				return;
			overlay->syncQueued = false;
			OBSDataAutoRelease current = obs_source_get_settings(source);
			take_settings(overlay, current, false);
		},
		Qt::QueuedConnection);
}

// Messages of the studio: "setting" says whether a channel is live
// ("isShowFake" false), "chat" brings lines of the live chat, newest last.
void take_message(ChatOverlay *s, const QByteArray &json)
{
	const QJsonObject message = QJsonDocument::fromJson(json).object();
	const QString type = message.value("type").toString();
	const QJsonObject data = message.value("data").toObject();
	{
		std::lock_guard lock(s->mutex);
		if (type == QLatin1String("setting") && data.contains("isShowFake")) {
			s->live = !data.value("isShowFake").toBool();
			if (!s->live)
				s->lines.clear();
		} else if (type == QLatin1String("chat")) {
			const uint64_t now = now_of(s);
			for (const QJsonValue &value : data.value("messages").toArray()) {
				const QJsonObject m = value.toObject();
				const QString text = m.value("message").toString();
				if (text.isEmpty())
					continue;
				s->lines.push_back({m.value("platform").toString(),
						    m.value("nickname").toString().left(60), text.left(500),
						    m.value("role").toInt(), qBound(0, m.value("level").toInt(), 9999),
						    m.value("userId").toString().left(40), now, s->nextSeed++});
				if (s->lines.size() > k_kept_lines)
					s->lines.pop_front();
			}
		} else {
			return;
		}
	}
	redraw(s);
}

// Uploads a picture when it changed and draws it; graphics thread.
void draw_picture(gs_texture_t *&texture, const QImage &image, bool &dirty, gs_effect_t *effect)
{
	if (dirty && !image.isNull()) {
		const uint32_t w = uint32_t(image.width()), h = uint32_t(image.height());
		if (texture && (gs_texture_get_width(texture) != w || gs_texture_get_height(texture) != h)) {
			gs_texture_destroy(texture);
			texture = nullptr;
		}
		if (!texture) {
			const uint8_t *bits = image.constBits();
			texture = gs_texture_create(w, h, GS_BGRA, 1, &bits, GS_DYNAMIC);
		} else {
			gs_texture_set_image(texture, image.constBits(), uint32_t(image.bytesPerLine()), false);
		}
		dirty = false;
	}
	if (!texture)
		return;
	const bool previous = gs_framebuffer_srgb_enabled();
	gs_enable_framebuffer_srgb(false);
	gs_blend_state_push();
	gs_blend_function(GS_BLEND_ONE, GS_BLEND_INVSRCALPHA);
	gs_effect_set_texture(gs_effect_get_param_by_name(effect, "image"), texture);
	gs_draw_sprite(texture, 0, gs_texture_get_width(texture), gs_texture_get_height(texture));
	gs_blend_state_pop();
	gs_enable_framebuffer_srgb(previous);
}

void video_render(void *data, gs_effect_t *effect)
{
	auto *s = static_cast<ChatOverlay *>(data);
	std::lock_guard lock(s->mutex);
	draw_picture(s->texture, s->image, s->dirty, effect);
}

void preview_render(ChatOverlay *s)
{
	gs_effect_t *effect = obs_get_base_effect(OBS_EFFECT_DEFAULT);
	std::lock_guard lock(s->mutex);
	while (gs_effect_loop(effect, "Draw"))
		draw_picture(s->previewTexture, s->preview, s->previewDirty, effect);
}

// The properties' preview and the main window's sizing window ask for the
// overlay's size and draw it through these calls.
void add_view_calls(ChatOverlay *s)
{
	proc_handler_t *procs = obs_source_get_proc_handler(s->source);
	proc_handler_add(
		procs, "void get_browser_size(out int width, out int height)",
		[](void *data, calldata_t *cd) {
			auto *overlay = static_cast<ChatOverlay *>(data);
			std::lock_guard lock(overlay->mutex);
			calldata_set_int(cd, "width", overlay->width);
			calldata_set_int(cd, "height", overlay->height);
		},
		s);
	proc_handler_add(
		procs, "void chat_browser_render()",
		[](void *data, calldata_t *) { preview_render(static_cast<ChatOverlay *>(data)); }, s);
}

void *create(obs_data_t *settings, obs_source_t *source)
{
	auto *s = new ChatOverlay;
	s->source = source;
	// Nothing else holds the settings yet.
	take_settings(s, settings, true);
	add_view_calls(s);
	// Asks the studio whether a channel is live (its chat settings answer).
	calldata_t cd = {};
	calldata_set_ptr(&cd, "source", source);
	calldata_set_int(&cd, "message", 13);
	calldata_set_int(&cd, "sub_code", 0);
	signal_handler_signal(obs_get_signal_handler(), "source_notify", &cd);
	calldata_free(&cd);
	return s;
}

void destroy(void *data)
{
	auto *s = static_cast<ChatOverlay *>(data);
	if (s->texture || s->previewTexture) {
		obs_enter_graphics();
		gs_texture_destroy(s->texture);
		gs_texture_destroy(s->previewTexture);
		obs_leave_graphics();
	}
	delete s;
}

void get_defaults(obs_data_t *settings)
{
	const int theme = default_chat_theme();
	obs_data_set_default_int(settings, "Tab", 0);
	obs_data_set_default_int(settings, "Chat.Template.Tab", 0);
	obs_data_set_default_int(settings, "Chat.Template.List", theme);
	obs_data_set_default_int(settings, "chatAppliedTemplate", theme);
	obs_data_set_default_int(settings, "chatWidth", 330);
	obs_data_set_default_int(settings, "chatHeight", 610);
	apply_chat_theme(settings, theme, true);
}

// The page's three tabs: the themes, the display, line and motion rows, and
// the font and colour rows.
const char *const k_theme_rows[] = {"Chat.Template.Tab", "Chat.Template.List"};
const char *const k_function_rows[] = {"Chat.Display", "Chat.Options", "Chat.Motion"};
const char *const k_look_rows[] = {"Chat.Font", "Chat.Text.Color", "Chat.Bk.Color"};

bool tab_changed(obs_properties_t *props, obs_property_t *, obs_data_t *settings)
{
	const long long tab = obs_data_get_int(settings, "Tab");
	for (const char *name : k_theme_rows)
		obs_property_set_visible(obs_properties_get(props, name), tab == 0);
	for (const char *name : k_function_rows)
		obs_property_set_visible(obs_properties_get(props, name), tab == 1);
	for (const char *name : k_look_rows)
		obs_property_set_visible(obs_properties_get(props, name), tab == 2);
	return true;
}

// A theme picked on the page: its rows at once, so the other tabs show them.
bool theme_chosen(obs_properties_t *, obs_property_t *, obs_data_t *settings)
{
	take_theme(settings);
	return true;
}

obs_properties_t *get_properties(void *)
{
	obs_properties_t *props = obs_properties_create();
	obs_property_set_modified_callback(vto_properties_tm_add_tab(props, "Tab"), tab_changed);
	vto_properties_tm_add_template_tab(props, "Chat.Template.Tab");
	obs_property_set_modified_callback(vto_properties_add_kind(props, "Chat.Template.List",
								   obs_module_text("Chat.Template.List"),
								   VTO_PROPERTY_TM_TEMPLATE_LIST),
					   theme_chosen);
	const std::pair<const char *, int> rows[] = {
		{"Chat.Display", VTO_PROPERTY_CHAT_DISPLAY},
		{"Chat.Options", VTO_PROPERTY_CHAT_LINE},
		{"Chat.Motion", VTO_PROPERTY_CHAT_MOTION},
		{"Chat.Font", VTO_PROPERTY_CHAT_FONT},
		{"Chat.Text.Color", VTO_PROPERTY_CHAT_TEXT_COLOR},
		{"Chat.Bk.Color", VTO_PROPERTY_CHAT_BACKGROUND_COLOR},
	};
	for (const auto &[name, kind] : rows)
		vto_properties_add_kind(props, name, obs_module_text(name), kind);
	return props;
}

QJsonArray texts_of(const std::vector<ChatLine> &lines)
{
	QJsonArray shown;
	for (const ChatLine &line : lines)
		shown.append(line.nickname + QLatin1Char(' ') + line.message);
	return shown;
}

} // namespace

void register_chat_overlay_source()
{
	QFile themes(QString::fromUtf8(obs_module_file("chatv2source.json")));
	if (!themes.open(QIODevice::ReadOnly) || !load_chat_themes(themes.readAll()))
		blog(LOG_WARNING, "[velto-chatv2-source] no chat theme list; the overlay draws without a theme");
	// The user's own themes, handed over by the studio whenever they change.
	proc_handler_add(
		obs_get_proc_handler(), "void chat_overlay_custom_themes(in string themes)",
		[](void *, calldata_t *cd) {
			const char *json = calldata_string(cd, "themes");
			set_custom_chat_themes(QByteArray(json ? json : "[]"));
		},
		nullptr);

	obs_source_info info = {};
	info.id = "velto_chatv2_source";
	info.type = OBS_SOURCE_TYPE_INPUT;
	info.output_flags = OBS_SOURCE_VIDEO;
	info.icon_type = k_icon_chat;
	info.get_name = [](void *) { return obs_module_text("ChatOverlay"); };
	info.create = create;
	info.destroy = destroy;
	info.get_width = [](void *data) {
		auto *s = static_cast<ChatOverlay *>(data);
		std::lock_guard lock(s->mutex);
		return uint32_t(s->width);
	};
	info.get_height = [](void *data) {
		auto *s = static_cast<ChatOverlay *>(data);
		std::lock_guard lock(s->mutex);
		return uint32_t(s->height);
	};
	info.get_defaults = get_defaults;
	info.get_properties = get_properties;
	info.update = [](void *data, obs_data_t *settings) {
		update_settings(static_cast<ChatOverlay *>(data), settings);
	};
	info.video_render = video_render;
	// Entering and fading lines are drawn again while they move.
	info.video_tick = [](void *data, float) {
		auto *s = static_cast<ChatOverlay *>(data);
		bool due;
		{
			std::lock_guard lock(s->mutex);
			due = s->nextChange != k_never && now_of(s) >= s->nextChange;
		}
		if (due)
			redraw(s);
	};

	vto_source_info_ext ext = {};
	// The main window sizes the overlay from the preview and its view window.
	ext.set_private_data = [](void *data, obs_data_t *priv) {
		auto *s = static_cast<ChatOverlay *>(data);
		if (s && priv && obs_data_has_user_value(priv, "clock_ns")) {
			// A test's clock: motion and fade drawn at the time it names.
			{
				std::lock_guard lock(s->mutex);
				s->frozenNow = uint64_t(obs_data_get_int(priv, "clock_ns"));
			}
			redraw(s);
			return;
		}
		if (!s || !priv || !obs_data_has_user_value(priv, "width") || !obs_data_has_user_value(priv, "height"))
			return;
		OBSDataAutoRelease size = obs_data_create();
		obs_data_set_int(size, "chatWidth", obs_data_get_int(priv, "width"));
		obs_data_set_int(size, "chatHeight", obs_data_get_int(priv, "height"));
		obs_source_update(s->source, size);
	};
	ext.get_private_data = [](void *data, obs_data_t *out) {
		auto *s = static_cast<ChatOverlay *>(data);
		if (!s || !out)
			return;
		std::lock_guard lock(s->mutex);
		obs_data_set_int(out, "width", s->width);
		obs_data_set_int(out, "height", s->height);
		const std::vector<ChatLine> lines(s->lines.begin(), s->lines.end());
		// What outputs show, and what the properties' preview shows.
		obs_data_set_string(out, "lines",
				    QJsonDocument(texts_of(lines)).toJson(QJsonDocument::Compact).constData());
		const std::vector<ChatLine> previewed =
			s->live ? lines : std::vector<ChatLine>(std::begin(k_sample), std::end(k_sample));
		obs_data_set_string(out, "preview_lines",
				    QJsonDocument(texts_of(previewed)).toJson(QJsonDocument::Compact).constData());
		obs_data_set_bool(out, "sample", !s->live);
	};
	ext.request_state = [](void *) {};
	ext.host_event = [](void *) {};
	ext.update_extern_params = [](void *data, calldata_t *params) {
		const char *text = calldata_string(params, "cjson");
		take_message(static_cast<ChatOverlay *>(data), QByteArray(text ? text : ""));
	};
	ext.dispatch_js_event = [](void *, const char *, const char *) {};
	register_vto_source_info(&info, &ext);
	obs_register_source(&info);
}
