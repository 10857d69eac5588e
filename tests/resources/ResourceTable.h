/*
 * Lists the paths that the resource tests expect to find embedded, grouped by the prefix they
 * share. A full path is prefix and file name simply joined, so a prefix ends in a slash and a file
 * entry does not start with one. pngs() turns a line of bare names into entries, and bundles()
 * builds the table once and hands out the same object to every caller. The tests compare it with
 * the real folders in both directions, so adding or removing a resource needs a change here too.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The plug-in's embedded resource bundles: prefix and the files below it.
namespace ResourceTable {

// No prefix in the table lies below another one. The contents test also searches subfolders, so
// the files of a nested bundle would be counted for the outer one as well.
struct Bundle
{
    // Points to a string literal; ":/" is Qt's root for embedded files.
    const char* m_pPrefix;
    // Relative paths, subfolder included. Their order is free, but a name listed twice would fail
    // the contents test, which compares sorted lists entry by entry.
    QStringList m_cFiles;
};

// pngs("new help", "res/") gives "res/new.png" and "res/help.png". The folder is put in front as
// it is, so it must bring its own slash.
inline QStringList pngs(const QString& in_cNames, const QString& in_cFolder = QString())
{
    QStringList cFiles;
    // Long lists are joined from several literals; without skipping empty parts, a doubled or
    // trailing space would yield an entry named just ".png".
    for (const QString& cName : in_cNames.split(' ', Qt::SkipEmptyParts))
        cFiles << in_cFolder + cName + ".png";
    return cFiles;
}

inline const QVector<Bundle>& bundles()
{
    // Built on the first call. As a static of an inline function it is one object for the whole
    // program, so the returned reference stays valid while tests run.
    static const QVector<Bundle> s_cBundles = {
        {":/morvanth/debugger/res/",
         pngs("stop_session unlock lock start_log remove down background clear_log add up edit settings stop_log "
              "size_log refresh open_log start_session")},
        {":/memory/res/", pngs("close split-horizontal refresh split-vertical")},
        {":/morvanth/res/",
         QStringList{"fonts/TarnwickNext-Italic.ttf", "fonts/TarnwickNext-Medium.ttf",
                     "fonts/TarnwickNext-MediumItalic.ttf", "fonts/TarnwickNext-Regular.ttf",
                     "fonts/TarnwickNext-ThinItalic.ttf", "fonts/TarnwickFleem-Thin.ttf", "morvanth.bmp"}
             + pngs("warning question tbanner logo tick")},
        {":/morvanth/vrn/debugger/res/",
         pngs("debugger_stop_x2 up down tracepoint_in_address_24 instruction_pointer_disabled tracepoint_in_address_16 "
              "tracepoint watchpoint debugger_deploy location_24 debugger_continue_small_outline_alt location_16 "
              "debugger_stop debugger_breakpoints debugger_variable debugger_stepoverproc_small "
              "debugger_snapshot_small debug_mode debugger_singleinstructionmode debugger_continue_small_alt "
              "tracepoint_in_24 tracepoint_in_16 breakpoint_error_16 breakpoint_error_24 "
              "debugger_steponeproc_small debugger_continue_small breakpoint_disabled_address_16 "
              "breakpoint_disabled_address_24 breakpoint_disabled_24 breakpoint_disabled_16 symbol_ok "
              "instruction_pointer_rsl debugger_stop_32 reload tracepoint_in_pending_24 tracepoint_in_pending_16 "
              "debugger_panic debugger_attach breakpoint_part_16 breakpoint_part_24 debugger_reversemode_16 "
              "debugger_stop_small breakpoint_16 breakpoint_24 debugger_disassembler instruction_pointer_csl "
              "debugger_start_small debugger_pause_small_outline tracepoint_out_24 tracepoint_out_16 "
              "debugger_pause_32 debugger_attach_x2 debugger_clean_x2 breakpoint_insufficent_24 search "
              "breakpoint_insufficent_16 debugger_stepout_small tracepoint_out_source_16 tracepoint_out_source_24 "
              "location_disabled_24 location_disabled_16 debugger_start debugger_clean tracepoint_out_address_24 "
              "tracepoint_out_address_16 debugger_source debugger_stepover_small breakpoint_address_24 "
              "breakpoint_address_16 debugger_cancel_x2 symbol_error debugger_restart_x2 debugger_cancel "
              "debugger_continue debugger_stepinto_small debugger_deploy_x2 debugger_restart_small "
              "debugger_pause_x2 debugger_sleeping_small_outline debugger_start_x2 debugger_pause "
              "breakpoint_disabled_source_24 debug_mode_x2 breakpoint_disabled_source_16 tracepoint_in_source_16 "
              "tracepoint_in_source_24 debugger_restart disconnected connected breakpoint_pending_24 "
              "breakpoint_pending_16 debugger_pause_small breakpoint_source_24 breakpoint_source_16 "
              "tracepoint_out_pending_24 tracepoint_out_pending_16 debugger_continue_x2 "
              "debugger_continue_small_outline")},
        {":/morvanth/images/", pngs("c h warning info network_folder error cpp workspace project properties")},
        {":/morvanth/vrn/splash/res/", pngs("bkg") + QStringList{"bkg.rgb32"}},
        {":/morvanth/vrn/welcome/",
         pngs("session welcome64 blog welcome32 community new rank1 rank2 rank3 clone cloud open background rename "
              "rankBad project welcome128 help account delete",
              "res/")
             + QStringList{"tile.html", "styles.css"}},
        {":/settings/", QStringList{"settingswidget.ui"}},
        {":/morvanth/build_deploy_run/res/", pngs("shrink expand")},
    };
    return s_cBundles;
}

} // namespace ResourceTable
