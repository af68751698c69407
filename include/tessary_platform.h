/*
 * tessary platform extension: a few calls for Linux hosts and tests that
 * stand in for system dialogs. Not part of the TSY_ interface.
 */
#ifndef TESSARY_PLATFORM_H
#define TESSARY_PLATFORM_H

#if defined(TSY_BUILDING_LIBRARY)
#define TSY_PLATFORM_API __attribute__((visibility("default")))
#else
#define TSY_PLATFORM_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The message-box log: one "caption: text" line per message box the engine
 * showed. Copies as much as fits into buffer (always terminated when size > 0)
 * and returns the log's full length in bytes. */
TSY_PLATFORM_API int tessary_platform_message_log(char *buffer, int size);
TSY_PLATFORM_API void tessary_platform_clear_message_log(void);

/* The font chooser behind TSY_ChooseFont and TSY_ChooseTextBrushFont: it
 * fills the 60-byte LOGFONT-shaped record (which it finds holding the current
 * font) and returns non-zero, or returns 0 for "cancelled". A null function
 * restores the default, which always cancels. */
TSY_PLATFORM_API void tessary_platform_set_font_chooser(int (*choose)(void *logfont, void *user), void *user);

#ifdef __cplusplus
}
#endif

#endif /* TESSARY_PLATFORM_H */
