# Bash completion for the korven programs: korven, korven-init, korven-import,
# korven-export and the others installed beside them. One file serves them all; it is
# installed under each program's name, where bash-completion looks for it.
#
# The long options come from the program's own --help, so they never fall behind it;
# the values of the options that take one are listed here.

_korven_values() {
    # _korven_values PROGRAM OPTION: the words OPTION takes, or "@file"/"@dir".
    case "$2" in
        -d|--dir) echo @dir ;;
        -o|--output) echo @file ;;
        -w|--wait) echo "" ;;
        -f|--format)
            case "$1" in
                korven-import) echo "discogs tellico csv json" ;;
                korven-export) echo "json csv html" ;;
                korven-find) echo "text json csv" ;;
                *) echo "" ;;
            esac ;;
        *) echo "-" ;;
    esac
}

_korven_complete() {
    local program cur prev values
    program=${1##*/}
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=
    [ "$COMP_CWORD" -gt 0 ] && prev=${COMP_WORDS[COMP_CWORD-1]}
    COMPREPLY=()

    # The value of an option given as --option=value.
    if [[ $cur == --*=* ]]; then
        values=$(_korven_values "$program" "${cur%%=*}")
        local word=${cur#*=}
        case "$values" in
            @dir) COMPREPLY=($(compgen -d -- "$word")) ;;
            @file|-) COMPREPLY=($(compgen -f -- "$word")) ;;
            *) COMPREPLY=($(compgen -W "$values" -- "$word")) ;;
        esac
        return 0
    fi

    # The value of an option given as its own word.
    if [[ $prev == -* ]]; then
        values=$(_korven_values "$program" "$prev")
        case "$values" in
            -) ;;
            @dir) COMPREPLY=($(compgen -d -- "$cur")); return 0 ;;
            @file) COMPREPLY=($(compgen -f -- "$cur")); return 0 ;;
            *) COMPREPLY=($(compgen -W "$values" -- "$cur")); return 0 ;;
        esac
    fi

    if [[ $cur == -* ]]; then
        local options
        options=$("$1" --help 2>/dev/null | grep -o -- '--[a-z][a-z-]*' | sort -u)
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return 0
    fi

    # What the program takes besides its options.
    case "$program" in
        korven-import) COMPREPLY=($(compgen -f -- "$cur")) ;;
        korven-init) COMPREPLY=($(compgen -d -- "$cur")) ;;
        korven-find)
            # The field names of a query ("artist:stones").
            COMPREPLY=($(compgen -W "artist: title: song: author: category: medium: comment:
                label: catno: barcode: tag: loaned: year: length:" -- "$cur"))
            compopt -o nospace 2>/dev/null ;;
        *) ;;
    esac
    return 0
}

complete -o filenames -F _korven_complete korven korven-init korven-import korven-export \
    korven-find korven-restore
