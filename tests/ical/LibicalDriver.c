/* Prints libical's expansion of recurrence rules for the comparison with the model:
 * lines "ID<TAB>DTSTART<TAB>RRULE<TAB>START<TAB>END" on standard input, and for each
 * case "#ID" followed by one instance per line within the half-open range. */
#include <libical/ical.h>
#include <stdio.h>
#include <string.h>

/* Caps the iterator's steps, counting those before the range start too, so an endless rule, or one
   that never reaches the range end, still finishes. */
#define MAX_STEPS 200000

static void expand_case(char* fields[5]) {
    struct icalrecurrencetype rule = icalrecurrencetype_from_string(fields[2]);
    struct icaltimetype start = icaltime_from_string(fields[1]);
    struct icaltimetype from = icaltime_from_string(fields[3]);
    struct icaltimetype to = icaltime_from_string(fields[4]);
    printf("#%s\n", fields[0]);
    /* A rule text libical cannot read comes back with no frequency; like a null iterator, it
       answers "!invalid" under the case's "#ID" line. */
    if (rule.freq == ICAL_NO_RECURRENCE) {
        printf("!invalid\n");
        return;
    }
    icalrecur_iterator* it = icalrecur_iterator_new(rule, start);
    if (it == NULL) {
        printf("!invalid\n");
        return;
    }
    for (int steps = 0; steps < MAX_STEPS; ++steps) {
        struct icaltimetype next = icalrecur_iterator_next(it);
        /* Instances come in ascending order, so the case ends at the first one at or past the
           range end, or at the null time once the rule runs out. */
        if (icaltime_is_null_time(next) || icaltime_compare(next, to) >= 0) {
            break;
        }
        if (icaltime_compare(next, from) >= 0) {
            printf("%s\n", icaltime_as_ical_string(next));
        }
    }
    icalrecur_iterator_free(it);
}

int main(void) {
    char line[4096];
    while (fgets(line, sizeof line, stdin) != NULL) {
        line[strcspn(line, "\r\n")] = '\0';
        char* fields[5];
        char* rest = line;
        int n = 0;
        /* The last field has no tab, so the ++n before the break counts it: five fields give n =
           5, while four give 4 and stop the driver with status 2. */
        for (; n < 5; ++n) {
            fields[n] = rest;
            char* tab = strchr(rest, '\t');
            if (tab == NULL) {
                ++n;
                break;
            }
            *tab = '\0';
            rest = tab + 1;
        }
        if (n != 5) {
            fprintf(stderr, "bad case line\n");
            return 2;
        }
        expand_case(fields);
        /* Lets a reader on a pipe get each answer before it writes the next case line. */
        fflush(stdout);
    }
    return 0;
}
