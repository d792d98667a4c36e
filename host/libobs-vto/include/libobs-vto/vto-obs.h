#pragma once
// Additions to the engine that libobs 29 does not have, written over its
// public interface.

#include <cstdarg>
#include <cstddef>
#include <utility>

// --- version ------------------------------------------------------------------
void vto_update_velto_version(int major, int minor, int patch, int build);
// "4.4.2.618" once set, "" before.
const char *vto_get_velto_version_string();

// --- the engine's shared font collection -------------------------------------------
void vto_init_font_collection();
void vto_enter_font_collection();
void vto_leave_font_collection();
// Call with the collection entered.
void vto_destory_font_collection();
bool vto_font_collection_exists();

// --- extended log handler ---------------------------------------------------------
using vto_log_field_pair = std::pair<const char *, const char *>;
using log_handler_ex_t = void (*)(bool personal, int level, const char *format, va_list args,
				  const vto_log_field_pair *fields, int field_count);
void base_set_log_handler_ex(log_handler_ex_t handler);
// A record with fields; through the extended handler when one is set, else
// through libobs' blog.
void blogex(bool personal, int level, const vto_log_field_pair *fields, int field_count, const char *format, ...);
// Level of the sub-process failure notice.
constexpr int VTO_LOG_SUBPROCESS_EXCEPTION = -100;

// --- exiting flag -------------------------------------------------------------------
void vto_set_obs_exiting(bool exiting);
bool vto_get_obs_exiting();

// --- the engine's destroy queue ---------------------------------------------------
// libobs 29's obs_wait_for_destroy_queue returns false at once and waits for
// nothing. This waits, round after round, until the destructions queued
// before it and those they caused (a scene's items releasing their sources)
// have run. False when the engine is not started, when called from a task
// of that queue, or when work still came after max_rounds.
bool vto_drain_destroy_queue(int max_rounds = 64);

// --- releasing sources in bulk ---------------------------------------------------
struct obs_source;
// Each time libobs 29 unregisters a hotkey pair (every scene item has one)
// it searches all hotkeys once for each pair still registered, so releasing
// a collection costs about the cube of its items (half a second for 1,000).
// Unregistering every hotkey these sources registered (their own and their
// items') beforehand, in one pass, leaves those searches short. For sources
// on their way out only: their hotkeys stop working at once.
void vto_unregister_hotkeys_of(struct obs_source *const *sources, size_t count);

// --- modes handed over by the front end ---------------------------------------------
// Development build, logs kept on this machine, scene-template design mode.
void vto_set_dev_mode(bool dev);
bool vto_get_dev_mode();
void vto_set_local_log(bool local);
bool vto_get_local_log();
void vto_set_design_mode(bool design);
bool vto_get_design_mode();

// --- outputs ------------------------------------------------------------------------
struct obs_encoder;
struct obs_output;
// libobs 29 cannot force a keyframe: logged once, nothing else.
void obs_encoder_set_request_keyframe(struct obs_encoder *encoder, bool request);
// Marks a stream as a shopping-live one; kept on the output for the log.
void obs_output_set_torvu_shopping(struct obs_output *output, bool shopping);
bool obs_output_get_torvu_shopping(struct obs_output *output);
// Outputs of the whole engine that are active (or reconnecting): the
// studio's own and any a plug-in made. Any thread.
int vto_get_active_output_count();
// The libobs name of the index-th active output in the engine's order; empty
// when there are fewer. Any thread.
const char *vto_get_active_output_name(int index);
// An output's latency breakdown, in nanosecond averages.
struct OutputLatency {
	unsigned long long encoderAvgNs;
	unsigned long long interleaveAvgNs;
	unsigned long long queueAvgNs;
	unsigned long long sendAvgNs;
	unsigned long long totalAvgNs;
};
// libobs 29 measures none of this: both report 0, logged once each.
void vto_statistics_get_dump(struct obs_output *output, struct OutputLatency *latency);
double vto_output_avg_send_time_ms(struct obs_output *output);
