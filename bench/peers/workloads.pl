#!/usr/bin/perl
# workloads.pl DIR: writes the throughput workloads into DIR, byte for byte
# the same on every machine (one small linear congruential generator, seeded
# with 12345, drawn from in the order below).
#   dense.txt       262144 lines of 79 printable ASCII characters (20 MiB)
#   scroll100k.txt  the first 100000 of those lines (the scrollback run)
#   seq.txt         the numbers 1 to 3000000, one a line
#   color.txt       10 MiB of words in SGR colours, with tabs, a screen clear
#                   every 500 lines, and now and then BS, EL or CR over a line
#   utf8.txt        10 MiB of words mixing ASCII, two-byte letters (Latin,
#                   Cyrillic) and three-byte wide characters (CJK, kana,
#                   Hangul), at most 79 columns a line
#   region.txt      10 MiB of lines scrolling inside a scroll region (rows 1
#                   to 23) under a reversed status line that is rewritten
#                   every 40 lines, as a pager or an editor does
#   refresh.txt     10 MiB of full-screen repaints as top draws them: home,
#                   then on every row a cursor position, bold and reversed
#                   fields, the row's text and EL
#   sgr256.txt      10 MiB of words each in a 256-colour or true-colour
#                   foreground, every third with a background as well
#   wide.txt        10 MiB of lines of 39 CJK ideographs (78 columns)
use strict;
use warnings;

my $dir = shift @ARGV or die "usage: $0 DIR\n";
-d $dir or mkdir $dir or die "$dir: $!\n";

my $state = 12345;
sub draw_below {
    my ($limit) = @_;
    $state = ($state * 1103515245 + 12345) % 2147483648;
    return int(($state >> 8) % $limit);
}

sub write_file {
    my ($name, $layer, $body) = @_;
    open(my $out, ">$layer", "$dir/$name") or die "$dir/$name: $!\n";
    $body->($out);
    close($out) or die "$dir/$name: $!\n";
}

my $ascii = join('', map { chr } 32 .. 126) x 3;
sub ascii_lines {
    my ($out, $count) = @_;
    print $out substr($ascii, ($_ * 7) % 95, 79), "\n" for 0 .. $count - 1;
}
write_file('dense.txt', ':raw', sub { ascii_lines($_[0], 262144) });
write_file('scroll100k.txt', ':raw', sub { ascii_lines($_[0], 100000) });
write_file('seq.txt', ':raw', sub { my $out = shift; print $out "$_\n" for 1 .. 3000000 });

my $tenMiB = 10 * 1024 * 1024;

my @words = qw(alpha bravo charlie delta echo foxtrot golf hotel india juliet kilo lima
    mike november oscar papa quebec romeo sierra tango uniform victor whiskey
    xray yankee zulu error warning info debug ok fail pass build link test);
my @attributes = qw(31 32 33 34 35 36 37 1;31 1;32 1;33 1;34 1;35 1;36 1;37 41 42 44
    30;47 1 7 4 0;33 31;42 37;44 91 92 94 96);
write_file('color.txt', ':raw', sub {
    my $out = shift;
    my $written = 0;
    for (my $n = 0; $written < $tenMiB; ++$n) {
        my $line = $n % 500 == 0 ? "\e[H\e[2J" : '';
        my $column = 0;
        for (;;) {
            my $word = $words[draw_below(scalar @words)];
            my $tab = draw_below(8) == 0;
            my $end = $column + length($word);
            my $width = length($word) + ($tab ? 8 - $end % 8 : 1);
            last if $column + $width > 72;
            $line .= "\e[" . $attributes[draw_below(scalar @attributes)] . "m$word\e[0m"
                . ($tab ? "\t" : ' ');
            $column += $width;
        }
        my $tail = draw_below(10);
        $line .= ("x\bX", "\e[K", "\rOVER\e[K")[$tail] if $tail < 3;
        $line .= "\n";
        print $out $line;
        $written += length($line);
    }
});

my @narrow = map { chr } 0xe0 .. 0xff, 0x100 .. 0x17f, 0x410 .. 0x44f;
my @wide = map { chr } 0x4e00 .. 0x4fff, 0x3041 .. 0x3096, 0xac00 .. 0xac7f;
write_file('utf8.txt', ':encoding(UTF-8)', sub {
    my $out = shift;
    my $written = 0;
    while ($written < $tenMiB) {
        my ($line, $columns, $bytes) = ('', 0, 0);
        while ($columns < 70) {
            my $kind = draw_below(3);
            my $letters = 2 + draw_below(6);
            for (1 .. $letters) {
                if ($kind == 0) {
                    $line .= chr(0x61 + draw_below(26)); $columns += 1; $bytes += 1;
                } elsif ($kind == 1) {
                    $line .= $narrow[draw_below(scalar @narrow)]; $columns += 1; $bytes += 2;
                } else {
                    last if $columns + 2 > 78;
                    $line .= $wide[draw_below(scalar @wide)]; $columns += 2; $bytes += 3;
                }
            }
            last if $columns >= 78;
            $line .= ' '; $columns += 1; $bytes += 1;
        }
        print $out "$line\n";
        $written += $bytes + 1;
    }
});

write_file('region.txt', ':raw', sub {
    my $out = shift;
    my $written = 0;
    my $head = "\e[H\e[2J\e[1;23r\e[24;1H\e[7m status \e[m\e[23;1H";
    print $out $head;
    $written += length($head);
    for (my $n = 0; $written < $tenMiB; ++$n) {
        my $line = "region line $n";
        $line .= ' ' . $words[draw_below(scalar @words)] while length($line) < 60 + draw_below(19);
        $line .= "\n";
        $line .= sprintf("\e7\e[24;1H\e[7m line %d of the region \e[m\e[K\e8", $n) if $n % 40 == 0;
        print $out $line;
        $written += length($line);
    }
    print $out "\e[r";
});

write_file('refresh.txt', ':raw', sub {
    my $out = shift;
    my $written = 0;
    for (my $frame = 0; $written < $tenMiB; ++$frame) {
        my $screen = sprintf("\e[H\e[1mtop - %02d:%02d:%02d up 3 days, load average: %d.%02d\e[m\e[K",
            $frame / 3600 % 24, $frame / 60 % 60, $frame % 60, draw_below(8), draw_below(100));
        $screen .= "\e[2;1H\e[7m  PID USER      PR  NI    VIRT    RES  %CPU %MEM     TIME+ COMMAND\e[m\e[K";
        for my $row (3 .. 24) {
            $screen .= sprintf("\e[%d;1H%5d %-8s  20   0 %7d %6d %5.1f %4.1f %3d:%02d.%02d %s\e[K",
                $row, 1000 + draw_below(30000), $row % 3 ? 'root' : 'user', draw_below(9999999),
                draw_below(999999), draw_below(1000) / 10, draw_below(1000) / 10, draw_below(999),
                draw_below(60), draw_below(100), $words[draw_below(scalar @words)]);
        }
        print $out $screen;
        $written += length($screen);
    }
    print $out "\e[H\e[2J";
});

write_file('sgr256.txt', ':raw', sub {
    my $out = shift;
    my $written = 0;
    while ($written < $tenMiB) {
        my ($line, $column) = ('', 0);
        for (my $n = 0;; ++$n) {
            my $word = $words[draw_below(scalar @words)];
            last if $column + length($word) + 1 > 79;
            $line .= draw_below(2)
                ? "\e[38;5;" . draw_below(256) . 'm'
                : "\e[38;2;" . join(';', map { draw_below(256) } 1 .. 3) . 'm';
            $line .= "\e[48;5;" . draw_below(256) . 'm' if $n % 3 == 0;
            $line .= "$word\e[m ";
            $column += length($word) + 1;
        }
        $line .= "\n";
        print $out $line;
        $written += length($line);
    }
});

write_file('wide.txt', ':encoding(UTF-8)', sub {
    my $out = shift;
    my $written = 0;
    while ($written < $tenMiB) {
        my $line = join('', map { chr(0x4e00 + draw_below(0x5000)) } 1 .. 39);
        print $out "$line\n";
        $written += 39 * 3 + 1;
    }
});
