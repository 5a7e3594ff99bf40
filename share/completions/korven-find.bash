# bash completion of korven-find: its options, the formats, folders for --dir and the
# field names of a query.
_korven_find() {
  local cur prev
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD-1]}
  case $prev in
    -f|--format)
      COMPREPLY=($(compgen -W 'text json csv' -- "$cur"))
      return ;;
    -d|--dir)
      COMPREPLY=($(compgen -d -- "$cur"))
      return ;;
  esac
  case $cur in
    --format=*)
      COMPREPLY=($(compgen -P --format= -W 'text json csv' -- "${cur#--format=}"))
      return ;;
    --dir=*)
      COMPREPLY=($(compgen -P --dir= -d -- "${cur#--dir=}"))
      return ;;
    -*)
      COMPREPLY=($(compgen -W '--format= --dir= --help --version -f -d -h -V' -- "$cur"))
      [[ ${COMPREPLY[0]} == *= ]] && compopt -o nospace
      return ;;
  esac
  COMPREPLY=($(compgen -W 'artist: title: song: author: category: medium: comment: label:
                          catno: barcode: tag: loaned: year: length:' -- "$cur"))
  compopt -o nospace
}
complete -F _korven_find korven-find
