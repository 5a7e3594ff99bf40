/* The floor of korven's start-up, as a whole process: the least a start of the program must
 * do. Opens the six files of the catalogue in the current directory with SQLite as the
 * store does (exclusive locking), reads the first row of each (an empty file has none),
 * draws one ncurses screen of the main menu's kind (a coloured frame with its items,
 * "F1 - Help" in its bottom line), then waits for a key and ends. Plain C on SQLite and
 * ncurses alone. */
#include <curses.h>
#include <locale.h>
#include <sqlite3.h>
#include <stdio.h>

static const char* const kFiles[] = {"KVDEF.DAT", "KVTITLE.DAT", "KVCUT.DAT",
                                     "KVART.DAT", "KVCAT.DAT",   "KVMEDIA.DAT"};
static const char* const kItems[] = {"List Titles by Title", "List Titles by Artist",
                                     "Find Title by Song",   "Print Reports",
                                     "System Utilities",     "Quit"};

int main(void) {
  sqlite3* db[6] = {0};
  int failed = 0;
  setlocale(LC_ALL, "");
  for (int i = 0; i < 6; ++i) {
    sqlite3_stmt* s = NULL;
    if (sqlite3_open_v2(kFiles[i], &db[i], SQLITE_OPEN_READWRITE, NULL) != SQLITE_OK ||
        sqlite3_exec(db[i], "PRAGMA locking_mode=EXCLUSIVE", NULL, NULL, NULL) != SQLITE_OK ||
        sqlite3_prepare_v2(db[i], "SELECT * FROM records LIMIT 1", -1, &s, NULL) != SQLITE_OK ||
        (sqlite3_step(s) & 0xff) == SQLITE_ERROR) {
      failed = 1;
    }
    sqlite3_finalize(s);
  }
  if (failed) {
    fprintf(stderr, "floor: a file of the catalogue could not be read\n");
    return 1;
  }
  initscr();
  raw();
  noecho();
  keypad(stdscr, TRUE);
  curs_set(0);
  start_color();
  init_pair(1, COLOR_WHITE, COLOR_BLUE);
  init_pair(2, COLOR_BLACK, COLOR_WHITE);
  bkgd(COLOR_PAIR(1));
  erase();
  WINDOW* w = newwin(20, 48, 3, 16);
  wbkgd(w, COLOR_PAIR(1));
  box(w, 0, 0);
  mvwaddstr(w, 1, 14, "Main Menu");
  for (int i = 0; i < 6; ++i) {
    wattron(w, COLOR_PAIR(2));
    mvwprintw(w, 4 + 2 * i, 7, "%-33s", kItems[i]);
    wattroff(w, COLOR_PAIR(2));
  }
  mvwaddstr(w, 19, 18, "[ F1 - Help ]");
  wnoutrefresh(stdscr);
  wnoutrefresh(w);
  doupdate();
  getch();
  endwin();
  for (int i = 0; i < 6; ++i) sqlite3_close(db[i]);
  return 0;
}
